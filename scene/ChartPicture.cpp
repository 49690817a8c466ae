/*
 * Turns a computed chart into a finished picture by way of the plot painter. The field becomes an
 * image on the indicator's colour scale, which a paint hook lays into the frame when the axes job
 * comes up, with the labels as later jobs. The colour bar goes on last, from the same scale as the
 * values.
 */
#include "ChartPicture.h"

#include "DrawJobs.h"
#include "MainPicture.h"
#include "PlotItems.h"
#include "PlotMap.h"
#include "PlotPainter.h"
#include "SceneLayers.h"

namespace {

// A label at a pixel of the frame, in the axes' colour and size.
TDrawJob2D Label(const QString& Text, QPoint At, TTextAnchor Anchor) {
  TDrawJob2D job = DefaultDrawJob2D();
  job.Name = Text;
  job.Kind = diText;
  job.Style.FontSize = 14;
  job.Style.FontStyle = fsItalic;
  job.Style.Filled = false;
  job.Style.Anchor = Anchor;
  job.PixelPos = At;
  // PixelPos fixes the label to the picture, whatever angles and line parameters the chart covers.
  job.UsePixelPos = true;
  job.FontSizeInPixels = true;
  return job;
}

}  // namespace

QImage DrawChart(const Analysis::TChartRequest& Request, const Analysis::TField& Chart,
                 bool Axes) {
  const ColourMaps::TColourScale scale = FieldScale(Request.Indicator, Request.Steps, Chart);
  const QImage values = FieldImage(Chart, scale);
  if (values.isNull()) return values;
  QImage picture(Chart.Width, Chart.Height, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  // The hook and the plot map both take this rectangle, which keeps the values aligned with the
  // axes.
  const std::array<TKvR, 4> view{Request.AngleMin, Request.AngleMax, Request.LineMin,
                                 Request.LineMax};
  TPlotItems items;
  items.XAxis = DefaultAxisStyle2D();  // at s = 0
  items.YAxis = DefaultAxisStyle2D();
  // Just inside the left edge, clear of the colour bar.
  items.YAxis.Position = Request.AngleMin + 2 * (Request.AngleMax - Request.AngleMin) / Chart.Width;
  items.FramedAxes = true;
  TDrawJob2D axes{};
  axes.Name = MainPicture::AxesJob;
  axes.Kind = Axes ? diAxes : diNone;
  // Added even without axes, since the hook paints the values when it meets this job's name.
  items.DrawJobs.push_back(axes);
  if (Axes) {
    items.DrawJobs.push_back(
        Label(QStringLiteral("α"), QPoint(Chart.Width / 2, Chart.Height - 4), {1, 2}));
    items.DrawJobs.push_back(Label(QStringLiteral("s"), QPoint(6, 4), AnchorTopLeft));
  }
  items.OnPaintJob = [&](const QString& name, QImage& frame, const TPlotMap& map) {
    if (name != MainPicture::AxesJob) return false;
    PaintFieldLayer(frame, map, values, view);  // the values under the axes
    return !Axes;
  };
  const TPlotMap map(MakeViewState2D(view[0], view[1], view[2], view[3]), Chart.Width,
                     Chart.Height);
  TPlotPainter painter;
  painter.Paint(picture, map, items);
  painter.Release();
  PaintLegend(picture, scale);
  for (int row = 0; row < picture.height(); ++row) {
    auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(row));
    // Sets the top byte of each pixel to full opacity and leaves its colour as it is.
    for (int col = 0; col < picture.width(); ++col) line[col] |= 0xFF000000u;
  }
  return picture;
}
