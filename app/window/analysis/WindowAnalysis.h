// What the main window shows of the manifolds of a hyperbolic point, computed on workers of their
// own (latest request wins), with the state the window paints from.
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
#include "KvStruct.h"
#include "ManifoldCurves.h"
#include "Manifolds.h"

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
  using TManifoldKey = ::TManifoldKey;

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
