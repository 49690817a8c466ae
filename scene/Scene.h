// A scene: everything a picture of the map is made of, as plain values: the angle, the view
// and the plot's size, the detailed picture (its length, stored or streamed, clipped, shading,
// fades, colour seed, colour-by), the picked orbits, the lines of symmetry and the overlays
// (indicator map, periodic orbits searched and found by Newton's method, manifolds and their
// colours). Nothing computed is part of it: the results of a scene (sets, fields, curves) are
// computed from it (SceneRender.h). The window edits one, sessions are its file, `render`
// draws one, all with the same meaning.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ColorModels.h"
#include "Indicators.h"
#include "KvStruct.h"
#include "MainPicture.h"

struct TSceneOrbit {
  double X = 0, Y = 0;  // the start
  int Length = 5000;
  TColor Colour = 255;
  bool operator==(const TSceneOrbit&) const = default;
};

struct TSceneDeep {
  int Length = 0;
  bool Clipped = false;  // the orbits clipped to the view
  bool operator==(const TSceneDeep&) const = default;
};

struct TSceneIndicatorMap {
  Analysis::EIndicator Indicator = Analysis::EIndicator::Fli;
  int Steps = 1000;
  bool operator==(const TSceneIndicatorMap&) const = default;
};

struct TScenePeriodic {
  int PeriodMin = 1, PeriodMax = 12;
  std::array<TKvR, 4> Window{-1.5L, 1.5L, -1.5L, 1.5L};  // XMIN, XMAX, YMIN, YMAX
  bool operator==(const TScenePeriodic&) const = default;
};

// An orbit found by Newton's method ("Find orbit here"): the point it converged to and its
// period, found again from there.
struct TSceneNewtonOrbit {
  double X = 0, Y = 0;
  int Period = 1;
  bool operator==(const TSceneNewtonOrbit&) const = default;
};

struct TSceneManifolds {
  bool OfH = true;
  double X = 0, Y = 0;  // a start of the orbit when not of H
  int Period = 1;
  double Arc = 20;
  bool Unstable = true, Stable = true;
  bool operator==(const TSceneManifolds&) const = default;
};

struct TScene {
  double Angle = 0;                                    // radians
  int Length = MainPicture::DefaultHighResLength;      // the detailed set's orbit length
  std::optional<TSceneDeep> Deep;                      // the detailed picture streamed
  MainPicture::TView View = MainPicture::DefaultView;  // exact, extended precision
  int PlotWidth = 1104, PlotHeight = 579;              // the plot's size in pixels (its aspect)
  std::uint32_t Seed = 0;                              // of the grid's orbit colours
  TColor OrbitColour = 255;                            // of orbits picked next
  int Fades = 0;                                       // Transform → Fade, times applied
  bool SymmetryLine = false;
  bool DensityShading = false;
  bool FramedAxes = false;  // axes out of view drawn along the picture's edges
  std::vector<TSceneOrbit> Orbits;  // picked, in order
  std::optional<Analysis::EIndicator> ColourBy;
  int ColourBySteps = 0;  // the steps of the colour-by indicator; 0: the orbit length
  std::optional<TSceneIndicatorMap> IndicatorMap;
  std::optional<TScenePeriodic> Periodic;
  std::vector<TSceneNewtonOrbit> NewtonOrbits;  // found by Newton's method, in order
  bool SymmetryCurves = false;
  std::optional<TSceneManifolds> Manifolds;
  // The manifolds' colours, 0xRRGGBB (orbit colours are TColor, 0x00BBGGRR).
  std::uint32_t UnstableRgb = 0xE62828, StableRgb = 0x3C78FF;
  bool operator==(const TScene&) const = default;

  // The detailed picture's orbit length: the streamed one's when streamed.
  int DetailedLength() const { return Deep ? Deep->Length : Length; }
  // The detailed picture is streamed into per-pixel buffers rather than stored point by point
  // (a streamed length, density shading, or orbits coloured by an indicator).
  bool Streamed() const { return Deep.has_value() || DensityShading || ColourBy.has_value(); }
};
