/*
 * Colours the grid's orbits by an indicator and paints analysis results over pictures. The overlay
 * functions draw in place on an image that spans View, where y grows upwards while pixel rows run
 * downwards. Long computations poll a Stop flag and report a stop as an empty optional or false;
 * having nothing to draw still counts as success. PaintManifoldsOfH chooses an orbit and leaves
 * the growing and drawing to PaintGrownManifolds.
 */
#include "RenderAnalysis.h"

#include <QPainter>
#include <algorithm>

#include "ColourBar.h"
#include "DrawJobs.h"
#include "ManifoldCurves.h"
#include "OrbitGrid.h"
#include "PeriodicOrbits.h"
#include "PeriodicOverlay.h"
#include "PlotItems.h"
#include "PlotMap.h"
#include "PlotPainter.h"
#include "Workers.h"

// Works in two phases: the threads first fill in all the values, and only then are colours
// assigned, because the scale depends on the range over the whole grid.
std::optional<TIndicatorColours> GridIndicatorColours(Analysis::EIndicator Indicator, double Alpha,
                                                      int Steps, int Threads,
                                                      const std::atomic<bool>* Stop) {
  constexpr int kCells = TOrbitGrid::Cells;
  std::vector<double> x(kCells), y(kCells), values(kCells);
  for (int cell = 0; cell < kCells; ++cell) {
    const TMapPoint start = TOrbitGrid::Start(cell);
    x[cell] = start.X;
    y[cell] = start.Y;
  }
  // Chunks of whole rows of the grid taken in turn; each orbit's value is its own.
  const int threads = std::clamp(Threads > 0 ? Threads : CoreCount(), 1, TOrbitGrid::Side);
  std::atomic<int> nextRow{0};
  RunOnThreads(threads, [&](int) {
    // fetch_add hands each row to exactly one thread, so the slices of values written are disjoint
    // and need no lock.
    for (int row; (row = nextRow.fetch_add(1)) < TOrbitGrid::Side;) {
      if (Stop && Stop->load(std::memory_order_relaxed)) return;
      const std::size_t first = std::size_t(row) * TOrbitGrid::Side;
      Analysis::ComputeIndicators(Indicator, Alpha, Steps, x.data() + first, y.data() + first,
                                  values.data() + first, TOrbitGrid::Side);
    }
  });
  // Asked again after the threads: one that stopped early leaves rows at their initial zeros,
  // which must not enter the range or the colours.
  if (Stop && Stop->load()) return std::nullopt;
  TIndicatorColours result;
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

// Nothing is drawn here. The painter supplies the same font PaintLegend measures with, so both
// arrive at the same rectangle.
QRect LegendRect(const QImage& Picture, const ColourMaps::TColourScale& Scale) {
  QPainter painter(const_cast<QImage*>(&Picture));  // only for its font
  return ColourBarRect(painter.font(), Picture.rect(), Scale);
}

bool PaintPeriodicOrbits(QImage& Picture, const std::array<TKvR, 4>& View, double Alpha, int From,
                         int To, int Threads, const std::atomic<bool>* Stop, const QRect& Taken,
                         const std::array<TKvR, 4>* Window) {
  // Window changes only where orbits are searched; the mapping to pixels below still uses View.
  const std::array<TKvR, 4>& within = Window ? *Window : View;
  Analysis::TOrbitSearch search;
  search.PeriodMin = From;
  search.PeriodMax = To;
  search.XMin = within[0];
  search.XMax = within[1];
  search.YMin = within[2];
  search.YMax = within[3];
  search.Threads = Threads;
  const Analysis::TOrbitSearchResult result =
      Analysis::FindSymmetricOrbits(Analysis::TMap(Alpha), search, Stop);
  if (result.Cancelled) return false;
  const TPlotMap map(MakeViewState2D(View[0], View[1], View[2], View[3]), Picture.width(),
                     Picture.height());
  PeriodicOverlay::PaintOrbits(Picture, map, result.Orbits, -1, Taken);
  return true;
}

// False means stopped only. Manifolds that could not be grown return true with the picture
// untouched, so a caller can carry on with its other layers.
bool PaintGrownManifolds(QImage& Picture, const std::array<TKvR, 4>& View,
                         const Analysis::TMap& Map, const Analysis::TPeriodicOrbit& Orbit,
                         const Analysis::TManifoldRequest& Request, const QColor& Unstable,
                         const QColor& Stable, const std::atomic<bool>* Stop) {
  const Analysis::TManifoldResult manifolds = Analysis::GrowManifolds(Map, Orbit, Request, Stop);
  if (manifolds.Cancelled) return false;
  if (!manifolds.Ok) return true;
  // Pixels are measured from the view's left and top edges. For the view [-1.5, 1.5]² at 600x600
  // the scale is 200 pixels per unit, so the point (1, 0.5) lands at ((1 + 1.5) * 200, (1.5 - 0.5)
  // * 200) = (500, 200).
  const double x0 = double(View[0]), y1 = double(View[3]);
  const double sx = Picture.width() / double(View[1] - View[0]);
  const double sy = Picture.height() / double(View[3] - View[2]);
  QPainter painter(&Picture);
  PaintManifolds(
      painter, manifolds, [=](double x, double y) { return QPointF((x - x0) * sx, (y1 - y) * sy); },
      QRectF(Picture.rect()), Unstable, Stable);
  return true;
}

bool PaintManifoldsOfH(QImage& Picture, const std::array<TKvR, 4>& View, double Alpha, double Arc,
                       int Threads, const std::atomic<bool>* Stop) {
  const Analysis::TMap map(Alpha);
  const Analysis::TPeriodicOrbit* h = nullptr;
  // h points into this vector, so it has to stay alive and unchanged until the painting is done.
  const std::vector<Analysis::TPeriodicOrbit> fixed = Analysis::FixedPoints(map);
  // Takes the fixed point that is not the origin; if there were several, the last would win.
  for (const Analysis::TPeriodicOrbit& orbit : fixed)
    if (orbit.Points[0].X != 0 || orbit.Points[0].Y != 0) h = &orbit;
  if (!h || h->Kind != Analysis::EOrbitKind::Hyperbolic) return true;
  Analysis::TManifoldRequest request;
  request.Params.ArcLength = Arc;
  request.Threads = Threads;
  return PaintGrownManifolds(Picture, View, map, *h, request, UnstableCurveColour,
                             StableCurveColour, Stop);
}

// Field holds one value per pixel, row by row from the top of the picture. A null image is
// returned when its memory cannot be allocated.
QImage FieldPicture(const Analysis::TField& Field, const ColourMaps::TColourScale& Scale,
                    const std::array<TKvR, 4>& View, bool Axes) {
  QImage picture(Field.Width, Field.Height, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  for (int row = 0; row < Field.Height; ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(row));
    const float* values = Field.Values.data() + std::size_t(row) * std::size_t(Field.Width);
    // Format_RGB32 expects its unused top byte to be 0xFF, so it is set whatever the scale
    // returns.
    for (int col = 0; col < Field.Width; ++col) line[col] = 0xFF000000u | Scale.Rgb(values[col]);
  }
  if (Axes) {
    TPlotItems items;
    items.XAxis = DefaultAxisStyle2D();
    items.YAxis = DefaultAxisStyle2D();
    TDrawJob2D axes{};
    axes.Name = QStringLiteral("Coordinate axes");
    axes.Kind = diAxes;
    const TPlotMap map(MakeViewState2D(View[0], View[1], View[2], View[3]), Field.Width,
                       Field.Height);
    TPlotPainter painter;
    painter.PaintJob(picture, map, items, axes);
    painter.Release();
  }
  // Painted last so that the colour bar covers the axes where they meet.
  PaintLegend(picture, Scale);
  return picture;
}
