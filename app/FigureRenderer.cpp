/*
 * Draws the orbit picture into an image by running a fixed list of draw jobs through the painter.
 * The constructor builds that list and a callback that maps job names to point sets; Render then
 * paints the jobs in order, generating the points just before the job that needs them. The point
 * set is a member shared between calls and cleared after each one, so one object must not render
 * on two threads at once.
 */
#include "FigureRenderer.h"

#include <exception>

#include "DrawJobs.h"
#include "OrbitGen.h"
#include "OrbitGrid.h"
#include "PlotMap.h"

namespace {

TDrawJob2D BareJob(const QString& name, TDrawItemKind kind) {
  TDrawJob2D job{};
  job.Name = name;
  job.Kind = kind;
  return job;
}

}  // namespace

TFigureRenderer::TFigureRenderer(bool Axes) {
  // The plot control's initial state: a blank first job, the default axes, black.
  FItems.BgColor = 0;
  FItems.XAxis = DefaultAxisStyle2D();
  FItems.YAxis = DefaultAxisStyle2D();
  FItems.DrawJobs.resize(1);
  // The callback holds this, so a copy of FItems still refers to this object's sets. Names other
  // than these two leave pointSet untouched.
  FItems.OnPointSetRequest = [this](const QString& setName, PKvSet& pointSet) {
    if (setName == QLatin1String("henon"))
      pointSet = &FSet;
    else if (setName == QLatin1String("orbit"))
      pointSet = &FNoOrbits;
  };
  if (Axes) FItems.DrawJobs.push_back(BareJob(QStringLiteral("Coordinate axes"), diAxes));
  FItems.DrawJobs.push_back(BareJob(QStringLiteral("henon"), diColoredPointSet));
  FItems.DrawJobs.push_back(BareJob(QStringLiteral("orbit"), diColoredPointSet));
}

std::array<TKvR, 4> TFigureRenderer::DefaultView(QSize Size) {
  const TKvR xMin = -1.5L, xMax = 1.5L, yMin = -1.5L, yMax = 1.5L;
  const TKvR ratio = static_cast<TKvR>(Size.width()) / static_cast<TKvR>(Size.height());
  const TKvR sum = yMin + yMax;
  // Keeps the x range and fits the height to square units: 1200x800 gives a ratio of 1.5, a height
  // of 3 / 1.5 = 2 and y from -1 to 1. Neither side of Size may be zero.
  const TKvR height = (xMax - xMin) / ratio;
  return {xMin, xMax, (sum - height) * 0.5L, (sum + height) * 0.5L};
}

QImage TFigureRenderer::Render(int Length, std::uint32_t Seed, const std::array<TKvR, 4>& View,
                               QSize Size) {
  QImage picture(Size, QImage::Format_RGB32);
  // A failed allocation gives the caller a null image, not an exception.
  if (picture.isNull()) return picture;
  // The background the painter's pass starts with (BgColor 0).
  picture.fill(0xFF000000u);
  const TPlotMap map(MakeViewState2D(View[0], View[1], View[2], View[3]), Size.width(),
                     Size.height());
  TOrbitGrid grid(Length, nullptr);
  grid.SetColourSeed(Seed);
  try {
    // Looping over a copy keeps the iteration valid even if the list in FItems changes during
    // painting.
    const TDrawJobs2D jobs = FItems.DrawJobs;
    for (const TDrawJob2D& job : jobs) {
      if (job.Name == QLatin1String("henon") && FSet.RealVectors.empty()) {
        // The whole set, assembled row by row as the grid completes it.
        grid.Run(OrbitGenThreads(), [] { return false; }, [](int) {}, FSet.RealVectors);
      }
      FPainter.PaintJob(picture, map, FItems, job);
    }
  } catch (...) {
    // Points left in FSet would make the next call skip grid.Run and paint them again, so they are
    // cleared before the exception goes on.
    FPainter.Release();
    ClearSet(FSet);
    throw;
  }
  ClearSet(FSet);
  FPainter.Release();
  return picture;
}
