// A session: what the window shows, saved to a small JSON file (.quadrelle) and read back, so
// that a place found can be reopened, sent to someone or rendered. Plain values only: nothing
// transient (workers, caches, computed sets) is part of it. docs/sessions.md describes the
// file.
//
// Reading is strict: the whole file is parsed and checked into a TSession first; a missing,
// mistyped, unknown or out-of-range field refuses it with a message naming the field
// ("view.xmin: ..."), and the caller applies nothing.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ColorModels.h"
#include "Indicators.h"
#include "KvStruct.h"
#include "MainPicture.h"

inline constexpr int SessionVersion = 1;
inline const QString SessionSuffix = QStringLiteral("quadrelle");
// A session is a few KiB; larger files are refused before they are parsed.
inline constexpr qint64 MaxSessionFileBytes = 4 * 1024 * 1024;
inline constexpr int MaxSessionOrbits = 1000;
// After this many fades every colour is black.
inline constexpr int MaxSessionFades = 8;

struct TSessionOrbit {
  double X = 0, Y = 0;  // the start
  int Length = 5000;
  TColor Colour = 255;
  bool operator==(const TSessionOrbit&) const = default;
};

struct TSessionDeep {
  int Length = 0;
  bool Clipped = false;  // the orbits clipped to the view
  bool operator==(const TSessionDeep&) const = default;
};

struct TSessionIndicatorMap {
  Analysis::EIndicator Indicator = Analysis::EIndicator::Fli;
  int Steps = 1000;
  bool operator==(const TSessionIndicatorMap&) const = default;
};

struct TSessionPeriodic {
  int PeriodMin = 1, PeriodMax = 12;
  std::array<TKvR, 4> Window{-1.5L, 1.5L, -1.5L, 1.5L};  // XMIN, XMAX, YMIN, YMAX
  bool operator==(const TSessionPeriodic&) const = default;
};

struct TSessionManifolds {
  bool OfH = true;
  double X = 0, Y = 0;  // a start of the orbit when not of H
  int Period = 1;
  double Arc = 20;
  bool Unstable = true, Stable = true;
  bool operator==(const TSessionManifolds&) const = default;
};

struct TSession {
  double Angle = 0;                                    // radians
  int Length = MainPicture::DefaultHighResLength;      // the detailed set's orbit length
  std::optional<TSessionDeep> Deep;                    // the detailed picture streamed
  MainPicture::TView View = MainPicture::DefaultView;  // exact, extended precision
  int PlotWidth = 1104, PlotHeight = 579;              // the plot's size in pixels (its aspect)
  std::uint32_t Seed = 0;                              // of the grid's orbit colours
  TColor OrbitColour = 255;                            // of orbits picked next
  int Fades = 0;                                       // Transform → Fade, times applied
  bool SymmetryLine = false;
  bool DensityShading = false;
  std::vector<TSessionOrbit> Orbits;  // picked, in order
  std::optional<Analysis::EIndicator> ColourBy;
  std::optional<TSessionIndicatorMap> IndicatorMap;
  std::optional<TSessionPeriodic> Periodic;
  bool SymmetryCurves = false;
  std::optional<TSessionManifolds> Manifolds;
  // The manifolds' colours, 0xRRGGBB (orbit colours are TColor, 0x00BBGGRR).
  std::uint32_t UnstableRgb = 0xE62828, StableRgb = 0x3C78FF;
  bool operator==(const TSession&) const = default;
};

// The session as the file holds it (UTF-8 JSON, ending in a newline).
QByteArray SessionToJson(const TSession& Session);

// Parses and checks Json; on success fills Session and returns an empty string, else the
// refusal ("field: what is wrong") and Session is left as it was.
QString SessionFromJson(const QByteArray& Json, TSession& Session);

// What the file's fields allow but the session cannot show (manifolds of H at an angle where H
// is not hyperbolic): the refusal ("field: ...") or an empty string. The window and render
// refuse such a session alike.
QString SessionShowRefusal(const TSession& Session);

// Reads the file FileName; the refusal ("<file>: field: ...") or an empty string.
QString ReadSessionFile(const QString& FileName, TSession& Session);

// Writes the file through QSaveFile (replaced only when complete); the error naming the file
// and why, or an empty string.
QString WriteSessionFile(const QString& FileName, const TSession& Session);

// FileName with ".quadrelle" added when it has no suffix.
QString SessionFileName(const QString& FileName);

// Long double as the shortest decimal text that reads back to the same value (at most 21
// significant digits), and back; false for any text that is not a whole finite number.
QString ExtendedToText(TKvR Value);
bool TextToExtended(const QString& Text, TKvR& Value);
