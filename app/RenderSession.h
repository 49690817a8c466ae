// `quadrelle render --session FILE`: the session's values taken into the render's options
// (those given on the command line win), and what the session holds beyond the options drawn
// into the picture: the picked orbits, the manifolds of any hyperbolic orbit with their
// branches and colours, the fades, the orbits clipped to the view, the periodic orbits'
// search window.
#pragma once

#include <QImage>
#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "ProgramOptions.h"
#include "Session.h"

struct TSessionRender {
  std::vector<TSessionOrbit> Orbits;
  std::optional<TSessionManifolds> Manifolds;
  std::uint32_t UnstableRgb = 0, StableRgb = 0;
  int Fades = 0;
  bool Clipped = false;
  std::optional<std::array<TKvR, 4>> PeriodicWindow;
};

// Fills the options not given on the command line from Session, and Extras with the rest;
// the error (an option that excludes the session's values), or an empty string.
QString MergeSessionOptions(const TSession& Session, TProgramOptions& Options,
                            TSessionRender& Extras);

// The grid's colours of Seed, each faded Fades times as Transform → Fade does.
std::vector<TColor> FadedGridColours(std::uint32_t Seed, int Fades);

// Draws the picked orbits (computed at the current angle) over Picture showing View, as the
// window's "orbit" job draws them.
void PaintSessionOrbits(QImage& Picture, const std::array<TKvR, 4>& View,
                        const std::vector<TSessionOrbit>& Orbits);

// Draws the manifolds of Manifolds at Alpha in the colours given over Picture showing View;
// nothing where the orbit is not found or not hyperbolic. False when Stop turned true.
bool PaintSessionManifolds(QImage& Picture, const std::array<TKvR, 4>& View, double Alpha,
                           const TSessionManifolds& Manifolds, std::uint32_t UnstableRgb,
                           std::uint32_t StableRgb, int Threads, const std::atomic<bool>* Stop);
