/*
 * Turns the values of a scene into colours, point sets, curves and images, and lays those images
 * over a frame. Fields and manifolds are computed first, painted into an image of their own view
 * next, and laid over the frame last, so a finished image can still serve a frame whose view has
 * moved. Work that was stopped comes back as an empty optional or a null image, never as a partial
 * result. Nothing is kept here between calls, and rectangles of the plane run XMIN, XMAX, YMIN,
 * YMAX throughout.
 */
#include "SceneLayers.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ColourBar.h"
#include "DrawJobs.h"
#include "GridIndicators.h"
#include "HenonMap.h"
#include "ManifoldCurves.h"
#include "OrbitGrid.h"
#include "PeriodicOrbits.h"
#include "PeriodicOverlay.h"
#include "PlotItems.h"
#include "PlotMap.h"
#include "PlotPainter.h"
#include "SceneLimits.h"
#include "Workers.h"

std::optional<TIndicatorColours> GridIndicatorColours(Analysis::EIndicator Indicator, double Alpha,
                                                      int Steps, int Threads,
                                                      const std::atomic<bool>* Stop) {
  const std::optional<std::vector<double>> grid =
      Analysis::GridIndicators(Indicator, Alpha, Steps, Threads, Stop);
  if (!grid) return std::nullopt;
  const std::vector<double>& values = *grid;
  constexpr int kCells = TOrbitGrid::Cells;
  TIndicatorColours result;
  // The scale depends on the range over all cells, so it must be complete before the first colour
  // is taken from it; hence the second pass over the values.
  result.Scale =
      ColourMaps::IndicatorScale(Indicator, Steps, ColourMaps::FiniteRange(values.data(), kCells));
  result.Colours.resize(kCells);
  for (int cell = 0; cell < kCells; ++cell)
    result.Colours[cell] = ColourMaps::RgbToColor(result.Scale.Rgb(values[cell]));
  return result;
}

void PaintLegend(QImage& Picture, const ColourMaps::TColourScale& Scale) {
  QPainter painter(&Picture);
  PaintColourBar(painter, Picture.rect(), Scale);
}

// Measures with the same default font, rectangle and scale that PaintLegend draws with. A change
// to one of the two has to be made in the other, or the reported rectangle no longer matches the
// bar.
QRect LegendRect(const QImage& Picture, const ColourMaps::TColourScale& Scale) {
  QPainter painter(const_cast<QImage*>(&Picture));  // only for its font
  return ColourBarRect(painter.font(), Picture.rect(), Scale);
}

// The scene's own steps win when positive. With 0 steps and a streamed length of 20000 the result
// is 20000, even if the stored length is 5000; a length of 0 still gives 1.
int ColourBySteps(const TScene& Scene) {
  return Scene.ColourBySteps > 0 ? Scene.ColourBySteps : std::max(1, Scene.DetailedLength());
}

// The fades are applied to the freshly drawn colours, so Fades is the total count and not a
// further step on colours that are already faded.
std::vector<TColor> FadedGridColours(std::uint32_t Seed, int Fades) {
  const std::vector<int> drawn = TOrbitGrid::DrawColours(Seed);
  std::vector<TColor> colours(drawn.size());
  for (std::size_t k = 0; k < drawn.size(); ++k)
    colours[k] = TColor(FadedColorBits(std::uint32_t(drawn[k]), Fades));
  return colours;
}

// The range comes from this field alone, so the same indicator over another view can get another
// scale. The image and its colour bar agree only if both are given the same one.
ColourMaps::TColourScale FieldScale(Analysis::EIndicator Indicator, int Steps,
                                    const Analysis::TField& Field) {
  return ColourMaps::IndicatorScale(
      Indicator, Steps, ColourMaps::FiniteRange(Field.Values.data(), Field.Values.size()));
}

QImage FieldImage(const Analysis::TField& Field, const ColourMaps::TColourScale& Scale) {
  QImage image(Field.Width, Field.Height, QImage::Format_RGB32);
  if (image.isNull()) return image;
  for (int row = 0; row < Field.Height; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(row));
    // Values are stored row by row from the top: in a field 100 wide, row 2 starts at index 200.
    // The product is taken in size_t so that it cannot overflow an int.
    const float* values = Field.Values.data() + std::size_t(row) * std::size_t(Field.Width);
    // Format_RGB32 expects its unused top byte to be 0xFF.
    for (int col = 0; col < Field.Width; ++col) line[col] = 0xFF000000u | Scale.Rgb(values[col]);
  }
  return image;
}

namespace {

// Where the rectangle View of the plane lies in the frame of Map; none where that is not a
// number of pixels.
std::optional<QRectF> ViewRect(const TPlotMap& Map, const std::array<TKvR, 4>& View) {
  const double left = double(Map.PixelPositionX(View[0]));
  const double right = double(Map.PixelPositionX(View[1]));
  // Pixel rows grow downwards, so YMAX gives the top edge and YMIN the bottom one.
  const double top = double(Map.PixelPositionY(View[3]));
  const double bottom = double(Map.PixelPositionY(View[2]));
  if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) ||
      !std::isfinite(bottom))
    return std::nullopt;
  return QRectF(left, top, right - left, bottom - top);
}

}  // namespace

void PaintFieldLayer(QImage& Frame, const TPlotMap& Map, const QImage& Image,
                     const std::array<TKvR, 4>& View) {
  if (Image.isNull()) return;
  // The edges are compared exactly, in extended precision: the smallest move goes to the painter
  // below. The formats must match too, because the rows are copied as raw bytes, four to a pixel.
  if (View[0] == Map.XMin && View[1] == Map.XMax && View[2] == Map.YMin && View[3] == Map.YMax &&
      Frame.size() == Image.size() && Frame.format() == Image.format()) {
    for (int row = 0; row < Frame.height(); ++row)
      std::memcpy(Frame.scanLine(row), Image.constScanLine(row), std::size_t(Frame.width()) * 4);
    return;
  }
  // Another view or size (a move under way, an export): the map where its rectangle lies.
  const std::optional<QRectF> where = ViewRect(Map, View);
  if (!where) return;
  QPainter painter(&Frame);
  // Only the rectangle is painted; the rest of Frame keeps what it held.
  painter.drawImage(*where, Image);
}

std::optional<TKvSet> PickedOrbitsSet(const std::vector<TSceneOrbit>& Orbits,
                                      const std::atomic<bool>* Stop) {
  // One buffer sized once for every point; each orbit is appended to it as SetUnion would
  // merge it (the set's first points are kept unique, as there), without copying the set.
  std::size_t total = 0;
  // A negative length reserves nothing: lengths 5000 and -1 make room for 5000 points.
  for (const TSceneOrbit& start : Orbits) total += std::size_t(std::max(start.Length, 0));
  TKvSet points;
  TKvRealVectorList& list = points.RealVectors;
  list.reserve(total);
  TKvSet orbit;
  for (const TSceneOrbit& start : Orbits) {
    // Stop is read between orbits, so one already begun runs to its end. Relaxed order is enough,
    // as the flag guards no other data.
    if (Stop && Stop->load(std::memory_order_relaxed)) return std::nullopt;
    // No angle is passed: the orbit follows the process-wide one, which must already be the
    // scene's when this is called.
    ComputeOrbit(TMapPoint{start.X, start.Y}, start.Length, static_cast<int>(start.Colour), orbit);
    AppendPickedOrbit(points, orbit);
  }
  // Fewer points than reserved may have been kept, since repeated ones are merged; the spare room
  // is given back.
  list.shrink_to_fit();
  return points;
}

// Set and Orbit must be two different sets, because Orbit's records and size are read while Set
// grows.
void AppendPickedOrbit(TKvSet& Set, const TKvSet& Orbit) {
  TKvRealVectorList& list = Set.RealVectors;
  const TKvRealVectorList& computed = Orbit.RealVectors;
  const TKvRealVectorList::Record* records = computed.Records();
  for (std::size_t k = 0; k < computed.size(); ++k) {
    const TKvRealVectorList::Record& r = records[k];
    // The size is tested again for each point, so one orbit can begin on the slow,
    // duplicate-checking path and end on the fast one. Duplicates do not lengthen the list and so
    // do not bring the switch nearer. Records that are not compact take the general path at any
    // size.
    if (list.size() < SetUniqueGuard || !TKvRealVectorList::IsCompactRecord(r))
      SetAddRealArray(Set, computed.Get(k));
    else
      list.PushPoint(r.v[0], r.v[1], r.v[2]);
  }
}

std::optional<std::vector<Analysis::TPeriodicOrbit>> SearchPeriodicOrbits(
    const Analysis::TMap& Map, const TScenePeriodic& Search, int Threads,
    const std::atomic<bool>* Stop) {
  Analysis::TOrbitSearch search;
  search.PeriodMin = Search.PeriodMin;
  search.PeriodMax = Search.PeriodMax;
  search.XMin = Search.Window[0];
  search.XMax = Search.Window[1];
  search.YMin = Search.Window[2];
  search.YMax = Search.Window[3];
  search.Threads = Threads;
  Analysis::TOrbitSearchResult result = Analysis::FindSymmetricOrbits(Map, search, Stop);
  // A cancelled search drops what it had found, so an empty list returned below means a finished
  // search without orbits.
  if (result.Cancelled) return std::nullopt;
  return std::move(result.Orbits);
}

std::optional<Analysis::TPeriodicOrbit> ManifoldOrbit(const Analysis::TMap& Map,
                                                      const TSceneManifolds& Manifolds) {
  // For H the point and the period of Manifolds are not read.
  if (Manifolds.OfH) return Analysis::FixedPointH(Map);
  Analysis::TNewtonResult found =
      Analysis::FindOrbitNear(Map, {Manifolds.X, Manifolds.Y}, Manifolds.Period);
  if (!found.Ok) return std::nullopt;
  return std::move(found.Orbit);
}

// With period 1 and both kinds this is 2 * 1 * 2 = 4, with period 3 and one kind 6, and with
// neither kind 0.
double ManifoldBranchCount(const TSceneManifolds& Manifolds) {
  return 2.0 * Manifolds.Period * ((Manifolds.Unstable ? 1 : 0) + (Manifolds.Stable ? 1 : 0));
}

long ManifoldBranchShare(double Branches, double MaxPoints) {
  // For 4e6 points and 4 branches each may hold 1001000. The lower bound of 1 avoids a division by
  // zero when neither kind is asked for.
  return long(MaxPoints / std::max(1.0, Branches)) + 1000;
}

double ManifoldGap(const TSceneManifolds& Manifolds, const std::array<TKvR, 4>& View,
                   int PlotWidth, double MaxPoints) {
  constexpr double kDefaultGap = 1e-3;
  constexpr double kMaxPixelGap = 2;
  const double pixelsPerUnit = std::fabs(double(PlotWidth) / double(View[1] - View[0]));
  // Written as a negation so that NaN is caught as well; a view of no width gives infinity and
  // also falls back to the default.
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return kDefaultGap;
  if (kDefaultGap * pixelsPerUnit <= kMaxPixelGap) return kDefaultGap;
  // A pixel, or the finest gap the points allow, rounded up to a power of two so that a small
  // move does not grow the curves again.
  const double fits = ManifoldBranchCount(Manifolds) * Manifolds.Arc / MaxPoints;
  // Take 4 branches of arc 20, 4e6 points and a plot 1200 pixels wide. A view 0.1 wide has a pixel
  // of 8.3e-5, above the 2e-5 the points allow, and gives 2^-13, about 1.2e-4. A view 0.01 wide
  // has a pixel of 8.3e-6, so the 2e-5 decides and gives 2^-15, about 3.1e-5.
  const double wanted = std::max(1 / pixelsPerUnit, fits);
  const double gap = std::exp2(std::ceil(std::log2(wanted)));
  // Rounding up can pass the default: 4 branches of arc 1000 need 1e-3, which rounds to 2^-9,
  // about 2e-3, and is held at 1e-3.
  return std::min(gap, kDefaultGap);
}

std::optional<Analysis::TManifoldResult> GrowSceneManifolds(const Analysis::TMap& Map,
                                                            const TSceneManifolds& Manifolds,
                                                            double MaxGap, double MaxPoints,
                                                            int Threads,
                                                            const std::atomic<bool>* Stop) {
  Analysis::TManifoldResult result;
  const std::optional<Analysis::TPeriodicOrbit> orbit = ManifoldOrbit(Map, Manifolds);
  // A missing orbit and one of another kind end alike, with a result carrying a reason; the empty
  // optional is kept for Stop.
  if (!orbit || orbit->Kind != Analysis::EOrbitKind::Hyperbolic) {
    result.Reason = "the point is not hyperbolic at this angle";
    return result;
  }
  Analysis::TManifoldRequest request;
  request.Params.ArcLength = Manifolds.Arc;
  request.Params.MaxGap = MaxGap;
  request.Params.MaxPoints = ManifoldBranchShare(ManifoldBranchCount(Manifolds), MaxPoints);
  request.Unstable = Manifolds.Unstable;
  request.Stable = Manifolds.Stable;
  request.Threads = Threads;
  result = Analysis::GrowManifolds(Map, *orbit, request, Stop);
  if (result.Cancelled) return std::nullopt;
  return result;
}

QImage ManifoldLayerImage(const TPlotMap& Map, const Analysis::TManifoldResult& Manifolds,
                          const QColor& Unstable, const QColor& Stable,
                          const std::atomic<bool>* Stop) {
  QImage layer(Map.Width(), Map.Height(), QImage::Format_ARGB32_Premultiplied);
  // Thrown rather than returned, because a null image already tells the caller that Stop turned
  // true.
  if (layer.isNull()) throw std::bad_alloc();
  layer.fill(Qt::transparent);
  if (!Manifolds.Ok) return layer;
  const TWorldToPixel toPixel = [&Map](double x, double y) {
    return QPointF(double(Map.PixelPositionX(x)), double(Map.PixelPositionY(y)));
  };
  // Scaled by the pixel ratio: at ratio 2 the unstable line is 3 pixels wide and the stable one
  // 7.5, which leaves a border of 2.25 on each side where they overlap.
  const double width = 1.5 * Map.PixelRatio();
  QPainter painter(&layer);
  // The stable curves wider and under the unstable ones: where both run together the stable
  // colour borders the unstable line.
  for (const Analysis::EManifoldKind kind :
       {Analysis::EManifoldKind::Stable, Analysis::EManifoldKind::Unstable})
    for (const Analysis::TManifoldBranch& branch : Manifolds.Branches) {
      // Read once per branch in both passes, so a branch being painted is finished first.
      if (Stop && Stop->load(std::memory_order_relaxed)) return QImage();
      if (branch.Kind != kind) continue;
      const bool stable = kind == Analysis::EManifoldKind::Stable;
      PaintCurve(painter, branch.Points, toPixel, QRectF(layer.rect()), stable ? Stable : Unstable,
                 stable ? 2.5 * width : width);
    }
  // The orbit's points, where the branches start: a white disc ringed in black.
  painter.setRenderHint(QPainter::Antialiasing, true);
  const double radius = 3.5 * Map.PixelRatio();
  for (const Analysis::TManifoldBranch& branch : Manifolds.Branches) {
    if (branch.Points.empty()) continue;
    const QPointF p = toPixel(branch.Points[0].X, branch.Points[0].Y);
    // The margin keeps discs that are only partly in view. At ratio 1 a disc with its ring reaches
    // 4.25 pixels from its centre, within the margin of 7.
    if (!QRectF(layer.rect()).adjusted(-2 * radius, -2 * radius, 2 * radius, 2 * radius).contains(p))
      continue;
    painter.setPen(QPen(Qt::black, 1.5 * Map.PixelRatio()));
    painter.setBrush(Qt::white);
    painter.drawEllipse(p, radius, radius);
  }
  return layer;
}

void PaintImageLayer(QImage& Frame, const TPlotMap& Map, const QImage& Layer,
                     const std::array<TKvR, 4>& View) {
  if (Layer.isNull()) return;
  QPainter painter(&Frame);
  // Unlike PaintFieldLayer this needs no equal formats: the painter converts and blends, which the
  // layer's transparency requires.
  if (View[0] == Map.XMin && View[1] == Map.XMax && View[2] == Map.YMin && View[3] == Map.YMax &&
      Frame.size() == Layer.size()) {
    painter.drawImage(QPoint(0, 0), Layer);
    return;
  }
  // Another view or size (a move under way): the layer where its rectangle lies.
  const std::optional<QRectF> where = ViewRect(Map, View);
  if (!where) return;
  painter.drawImage(*where, Layer);
}

void PaintManifoldLayer(QImage& Frame, const TPlotMap& Map,
                        const Analysis::TManifoldResult& Manifolds, const QColor& Unstable,
                        const QColor& Stable) {
  // Spares allocating a full layer that would stay transparent.
  if (!Manifolds.Ok) return;
  PaintImageLayer(Frame, Map, ManifoldLayerImage(Map, Manifolds, Unstable, Stable),
                  {Map.XMin, Map.XMax, Map.YMin, Map.YMax});
}
