#include "FigureRenderer.h"

#include "DrawJobs.h"
#include "VisualizationControl2D.h"

namespace {

TDrawJob2D BareJob(const QString& name, TDrawItemKind kind) {
  TDrawJob2D job{};
  job.Name = name;
  job.Kind = kind;
  return job;
}

}  // namespace

TFigureRenderer::TFigureRenderer(bool Axes) : FPlot(std::make_unique<TVisualizationControl2D>()) {
  // The control is never shown; its own frame is kept at one pixel, so that the repaint of
  // the frame after each export costs nothing.
  FPlot->resize(1, 1);
  FPlot->OnPointSetRequest = [this](const QString& setName, PKvSet& pointSet) {
    if (setName == QLatin1String("henon"))
      pointSet = const_cast<TKvSet*>(FSet);
    else if (setName == QLatin1String("orbit"))
      pointSet = &FNoOrbits;
  };
  if (Axes) FPlot->AddJob(BareJob(QStringLiteral("Coordinate axes"), diAxes), 0);
  FPlot->AddJob(BareJob(QStringLiteral("henon"), diColoredPointSet), 0);
  FPlot->AddJob(BareJob(QStringLiteral("orbit"), diColoredPointSet), 0);
}

TFigureRenderer::~TFigureRenderer() = default;

std::array<TKvR, 4> TFigureRenderer::DefaultView(QSize Size) {
  const TKvR xMin = -1.5L, xMax = 1.5L, yMin = -1.5L, yMax = 1.5L;
  const TKvR ratio = static_cast<TKvR>(Size.width()) / static_cast<TKvR>(Size.height());
  const TKvR sum = yMin + yMax;
  const TKvR height = (xMax - xMin) / ratio;
  return {xMin, xMax, (sum - height) * 0.5L, (sum + height) * 0.5L};
}

QImage TFigureRenderer::Render(const TKvSet& Set, const std::array<TKvR, 4>& View, QSize Size) {
  FSet = &Set;
  FPlot->SetView(View[0], View[1], View[2], View[3]);
  QImage picture = FPlot->RenderToBitmap(Size);
  FSet = nullptr;
  return picture;
}
