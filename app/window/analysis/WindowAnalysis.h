// What the main window shows from the analysis library, beside the grid's orbits: the orbits
// coloured by an indicator of their starts, the indicator map of the view, and the manifolds of
// a hyperbolic point, each computed on its own worker (latest request wins), with the state the
// window paints from.
#pragma once

#include <QColor>
#include <QImage>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "AnalysisWorker.h"
#include "ColorModels.h"
#include "ColourMaps.h"
#include "Indicators.h"
#include "KvStruct.h"
#include "ManifoldCurves.h"
#include "Manifolds.h"

// What an indicator map is of.
struct TFieldKey {
  Analysis::EIndicator Indicator = Analysis::EIndicator::Fli;
  int Steps = 1000;
  double Angle = 0;
  std::array<TKvR, 4> View{};
  int Width = 0, Height = 0;
  bool operator==(const TFieldKey&) const = default;
};

// What manifolds are of.
struct TManifoldKey {
  // The orbit whose manifolds grow: H, or a hyperbolic periodic orbit through this start.
  bool OfH = true;
  double StartX = 0, StartY = 0;
  int Period = 1;
  double Arc = 20;
  bool Unstable = true, Stable = true;
  double MaxGap = 1e-3;
  double Angle = 0;
  bool operator==(const TManifoldKey&) const = default;
};

struct TWindowAnalysis {
  using TFieldKey = ::TFieldKey;
  using TManifoldKey = ::TManifoldKey;

  // ---- Format → Colour orbits by ----------------------------------------------------------
  std::optional<Analysis::EIndicator> ColourBy;  // none: random colours
  int ColourBySteps = 0;  // the steps of its indicator; 0: the orbit length
  TAnalysisWorker ColourWorker;
  // The colours of the grid's orbits, for the angle and steps they were computed for.
  std::vector<TColor> Colours;
  ColourMaps::TColourScale ColourScale;
  double ColoursAngle = 0;
  int ColoursSteps = 0;
  bool HaveColours = false;

  // ---- Analysis → Indicator map -----------------------------------------------------------
  bool FieldOn = false;
  TFieldKey FieldRequested;  // of the latest request
  TAnalysisWorker FieldWorker;
  // The latest pass received: its field, its stride, its picture and scale, and what it is of.
  Analysis::TField Field;
  int FieldStride = 0;  // 0: none yet
  bool FieldComplete = false;
  // The latest request was aborted: it is asked again only for another view, angle or size, or
  // by the menu, not when the same view settles once more.
  bool FieldStopped = false;
  TFieldKey FieldShown;
  QImage FieldImage;
  ColourMaps::TColourScale FieldScale;
  std::vector<int> FieldPasses;  // the strides of the request's passes as they arrived

  // ---- Analysis → Manifolds ---------------------------------------------------------------
  bool ManifoldsOn = false;
  TManifoldKey ManifoldsRequested;
  TAnalysisWorker ManifoldWorker;
  // Of ManifoldsShown; shared with the worker that draws their picture.
  std::shared_ptr<const Analysis::TManifoldResult> Manifolds =
      std::make_shared<const Analysis::TManifoldResult>();
  TManifoldKey ManifoldsShown;
  bool HaveManifolds = false;
  std::uint64_t ManifoldsGeneration = 0;  // counts the results Manifolds has held
  // The manifolds' picture for the plot's frame, drawn on a worker of its own for each view,
  // size and colours (latest request wins); the frame lays the latest one over itself,
  // stretched while the view it is of is not the frame's.
  struct TManifoldImageKey {
    std::uint64_t Of = 0;  // the ManifoldsGeneration drawn
    std::array<TKvR, 4> View{};
    int Width = 0, Height = 0;
    double PixelRatio = 1;
    QRgb Unstable = 0, Stable = 0;
    bool operator==(const TManifoldImageKey&) const = default;
  };
  TAnalysisWorker ManifoldImageWorker;
  TManifoldImageKey ManifoldImageRequested;
  TManifoldImageKey ManifoldImageShown;
  QImage ManifoldImage;  // of ManifoldImageShown; null: none
  // The points of all branches together stay under this (tests make it small).
  double MaxManifoldPoints = 4e6;
  QColor UnstableColour = UnstableCurveColour;
  QColor StableColour = StableCurveColour;
};
