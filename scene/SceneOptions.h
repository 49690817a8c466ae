// The options that shape a scene over a base one: what `render`'s command line and the Python
// module's keywords give (an angle, a view, a size, the orbits' length, shading and colouring,
// an indicator map, periodic orbits, manifolds), applied in one place with one meaning.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "Indicators.h"
#include "KvStruct.h"
#include "Scene.h"

struct TSceneOptions {
  std::optional<double> Angle;        // none: the base's, or the process-wide angle
  std::optional<std::uint32_t> Seed;  // none: the base's, or one drawn
  int Width = 1920, Height = 1080;    // the plot's size: used when given, or without a base
  bool SizeGiven = false;
  std::optional<std::array<TKvR, 4>> View;  // XMIN, XMAX, YMIN, YMAX
  std::optional<int> Length;                // of the detailed picture's orbits
  bool ShadeGiven = false, ShadeDensity = false;
  std::optional<Analysis::EIndicator> Field;     // the indicator map in place of the orbits
  std::optional<Analysis::EIndicator> ColourBy;  // the orbits coloured by an indicator
  std::optional<int> Steps;                      // of the field or the colour-by indicator
  std::optional<double> ManifoldArc;             // H's manifolds, each branch this long
  std::optional<std::array<int, 2>> Periodic;    // periodic orbits of these periods, in view
  bool Frame = false;                            // ticks and labels on the plot's edges
};

// The steps of an indicator map when none are given.
inline constexpr int DefaultFieldSteps = 1000;

// The scene of Options over Base (a session's scene, or null for the defaults: the
// process-wide angle, the default view fitted to the size, a drawn seed): fills Scene and
// returns an empty string, or the error (an option that excludes the base's values), told
// with the command line's option names.
QString ApplySceneOptions(const TSceneOptions& Options, const TScene* Base, TScene& Scene);
