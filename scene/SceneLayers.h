// The layers of a scene's picture beside the orbits of the grid, each computed and drawn by one
// function that the window and `render` share: the grid's orbits coloured by an indicator of
// their starts or faded, the indicator map, the colour bar, the picked orbits, the periodic
// orbits searched for, and the manifolds of a hyperbolic orbit. Drawing needs a GUI
// application object (fonts).
#pragma once

#include <QColor>
#include <QImage>
#include <array>
#include <atomic>
#include <optional>
#include <vector>

#include "ColorModels.h"
#include "ColourMaps.h"
#include "Indicators.h"
#include "KvStruct.h"
#include "Manifolds.h"
#include "PeriodicOrbits.h"
#include "PlotMap.h"
#include "Scene.h"
#include "SceneLimits.h"

struct TIndicatorColours {
  std::vector<TColor> Colours;  // of the grid's orbits, in grid order
  ColourMaps::TColourScale Scale;
};

// The colour of every orbit of the grid by Indicator of its start after Steps steps at angle
// Alpha (Analysis::GridIndicators on Threads threads, Stop as there) on the indicator's scale
// of their range.
std::optional<TIndicatorColours> GridIndicatorColours(Analysis::EIndicator Indicator, double Alpha,
                                                      int Steps, int Threads,
                                                      const std::atomic<bool>* Stop);

// The steps the scene's orbits are coloured by: its own, or the detailed picture's length.
int ColourBySteps(const TScene& Scene);

// The grid's colours of Seed, each faded Fades times as Transform → Fade does.
std::vector<TColor> FadedGridColours(std::uint32_t Seed, int Fades);

// Draws Scale's colour bar into the top right corner of Picture.
void PaintLegend(QImage& Picture, const ColourMaps::TColourScale& Scale);
// The rectangle PaintLegend covers in Picture.
QRect LegendRect(const QImage& Picture, const ColourMaps::TColourScale& Scale);

// The colour scale of Field's values of Indicator over Steps steps.
ColourMaps::TColourScale FieldScale(Analysis::EIndicator Indicator, int Steps,
                                    const Analysis::TField& Field);
// The picture of Field (Format_RGB32): each value's colour on Scale. A null image when the
// memory for it cannot be had.
QImage FieldImage(const Analysis::TField& Field, const ColourMaps::TColourScale& Scale);
// Lays Image (a field's picture of View) over Frame (Map: the frame's view and size): copied
// where the view and size are the frame's, else stretched over the rectangle where View lies.
void PaintFieldLayer(QImage& Frame, const TPlotMap& Map, const QImage& Image,
                     const std::array<TKvR, 4>& View);

// The union of the picked orbits' points, each computed at the process-wide angle from its
// start, in its length and colour, as the window's "orbit" job draws them (the same points as
// merging them one by one with SetUnion, in time linear in the points); none when Stop turned
// true.
std::optional<TKvSet> PickedOrbitsSet(const std::vector<TSceneOrbit>& Orbits,
                                      const std::atomic<bool>* Stop = nullptr);
// Orbit's points appended to the picked orbits' Set as SetUnion(Set, Orbit) would merge them,
// without copying Set: one pick after another costs time linear in the points.
void AppendPickedOrbit(TKvSet& Set, const TKvSet& Orbit);

// The symmetric periodic orbits of Search's periods in its window at Map's angle; none when
// Stop turned true.
std::optional<std::vector<Analysis::TPeriodicOrbit>> SearchPeriodicOrbits(
    const Analysis::TMap& Map, const TScenePeriodic& Search, int Threads,
    const std::atomic<bool>* Stop);

// The orbit whose manifolds Manifolds asks for at Map's angle: H, or the periodic orbit
// Newton's method finds from its point; none where there is no such orbit.
std::optional<Analysis::TPeriodicOrbit> ManifoldOrbit(const Analysis::TMap& Map,
                                                      const TSceneManifolds& Manifolds);
// The largest gap between neighbours of a drawn manifold for a view of the plane View drawn
// PlotWidth pixels wide: 1e-3 while that is at most two pixels; deeper, a power of two of at
// most a pixel, unless all branches would then hold more than MaxPoints points (then the
// finest power of two that keeps them under it). The same numbers for the same view, whatever
// came before.
double ManifoldGap(const TSceneManifolds& Manifolds, const std::array<TKvR, 4>& View,
                   int PlotWidth, double MaxPoints);
// The branches Manifolds grows: two per point of the orbit and kind.
double ManifoldBranchCount(const TSceneManifolds& Manifolds);
// The points one of Branches branches may hold: its share of MaxPoints (and a few more, so that
// a coarse curve is not cut just short of its end).
long ManifoldBranchShare(double Branches, double MaxPoints = SceneLimits::MaxManifoldPoints);
// The manifolds of Manifolds grown at Map's angle with MaxGap, all branches together holding at
// most about MaxPoints points; a result that is not Ok (with its reason) where the orbit is not
// found or not hyperbolic; none when Stop turned true.
std::optional<Analysis::TManifoldResult> GrowSceneManifolds(const Analysis::TMap& Map,
                                                            const TSceneManifolds& Manifolds,
                                                            double MaxGap, double MaxPoints,
                                                            int Threads,
                                                            const std::atomic<bool>* Stop);
// The manifolds alone, drawn for Map's view and size (Format_ARGB32_Premultiplied, transparent
// elsewhere) in the two colours: the stable curves under the unstable ones and wider, so that
// both show where they overlap, and the orbit's points (H, or the periodic orbit's) marked.
// Only what lies in the view is drawn, at the pixel's resolution. A null image when Stop
// (may be null) turned true.
QImage ManifoldLayerImage(const TPlotMap& Map, const Analysis::TManifoldResult& Manifolds,
                          const QColor& Unstable, const QColor& Stable,
                          const std::atomic<bool>* Stop = nullptr);
// Lays Layer (a transparent picture of View, as ManifoldLayerImage draws) over Frame (Map: the
// frame's view and size): in place where the view and size are the frame's, else stretched
// over the rectangle where View lies.
void PaintImageLayer(QImage& Frame, const TPlotMap& Map, const QImage& Layer,
                     const std::array<TKvR, 4>& View);
// Draws the manifolds over Frame (Map: the frame's view and size): ManifoldLayerImage laid over
// it.
void PaintManifoldLayer(QImage& Frame, const TPlotMap& Map,
                        const Analysis::TManifoldResult& Manifolds, const QColor& Unstable,
                        const QColor& Stable);
