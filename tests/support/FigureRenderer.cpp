/*
 * Renders a list of draw jobs into a QImage. The constructor builds the list and a callback that
 * finds a job's point set by name; Render then paints the jobs in order. The detailed set sits in
 * a member only while Render runs, so calls on one object must not overlap.
 */
#include "FigureRenderer.h"

#include <exception>
#include <thread>

#include "DrawJobs.h"
#include "OrbitGrid.h"
#include "PlotMap.h"

namespace {

int ThreadCount(int Requested) {
  // Zero or a negative request means one thread per core, or a single thread where the core count
  // is unknown (reported as 0).
  if (Requested > 0) return Requested;
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 0 ? static_cast<int>(cores) : 1;
}

}  // namespace

TFigureRenderer::TFigureRenderer(const TRenderSettings& Settings) : FSettings(Settings) {
  // The plot control's initial state: a blank first job, the default axes, black.
  FItems.BgColor = 0;
  FItems.XAxis = DefaultAxisStyle2D();
  FItems.YAxis = DefaultAxisStyle2D();
  FItems.DrawJobs.resize(1);
  // The callback holds this and hands out pointers to members, so it must not outlive the object.
  FItems.OnPointSetRequest = [this](const QString& setName, PKvSet& pointSet) {
    switch (MainPicture::SetOfJob(setName)) {
      case MainPicture::TPictureSet::Detailed:
        pointSet = &FSet;
        break;
      case MainPicture::TPictureSet::Orbits:
        pointSet = &FNoOrbits;
        break;
      case MainPicture::TPictureSet::None:
        break;
    }
  };
  for (TDrawJob2D& job : MainPicture::Jobs(FSettings.Axes))
    FItems.DrawJobs.push_back(std::move(job));
}

QImage TFigureRenderer::Render() {
  const QSize size = FSettings.Size;
  QImage picture(size, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  // The background the painter's pass starts with (BgColor 0).
  picture.fill(0xFF000000u);
  const MainPicture::TView& view = FSettings.View;
  const TPlotMap map(MakeViewState2D(view[0], view[1], view[2], view[3]), size.width(),
                     size.height());
  TOrbitGrid grid(FSettings.Length, nullptr);
  grid.SetColourSeed(FSettings.Seed);
  try {
    const TDrawJobs2D jobs = FItems.DrawJobs;
    for (const TDrawJob2D& job : jobs) {
      // The emptiness test lets later detailed jobs reuse the points computed for the first.
      if (MainPicture::SetOfJob(job.Name) == MainPicture::TPictureSet::Detailed &&
          FSet.RealVectors.empty()) {
        // The whole set, assembled row by row as the grid completes it.
        grid.Run(
            ThreadCount(FSettings.Threads), [] { return false; }, [](int) {}, FSet.RealVectors);
      }
      FPainter.PaintJob(picture, map, FItems, job);
    }
  } catch (...) {
    // Cleared on failure too, so a later Render doesn't mistake partial points for a finished set.
    FPainter.Release();
    ClearSet(FSet);
    throw;
  }
  ClearSet(FSet);
  FPainter.Release();
  return picture;
}
