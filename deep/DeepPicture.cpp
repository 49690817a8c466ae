#include "DeepPicture.h"

#include "DrawJobs.h"
#include "IndexCompose.h"
#include "PlotItems.h"
#include "PlotMap.h"
#include "PlotPainter.h"

void ComposeDeepPart(const TDeepPart& Part, QImage& Frame) {
  const std::vector<TColor> colours = DeepColours(Part.Params);
  ComposeIndexPicture(Part.Buffers, colours.data(), colours.size(), Part.Params.Shading, Frame);
}

QImage DeepBackground(const TDeepParams& Params, bool Axes) {
  const TDeepParams& p = Params;
  QImage picture(p.Width, p.Height, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(0xFF000000u);  // the plot's background, BgColor 0
  if (Axes) {
    TPlotItems items;
    items.XAxis = DefaultAxisStyle2D();
    items.YAxis = DefaultAxisStyle2D();
    TDrawJob2D axes{};
    axes.Name = QStringLiteral("Coordinate axes");
    axes.Kind = diAxes;
    const TPlotMap map(MakeViewState2D(p.View[0], p.View[1], p.View[2], p.View[3]), p.Width,
                       p.Height);
    TPlotPainter painter;
    painter.PaintJob(picture, map, items, axes);
    painter.Release();
  }
  return picture;
}

QImage DeepPicture(const TDeepPart& Part, bool Axes) {
  QImage picture = DeepBackground(Part.Params, Axes);
  if (!picture.isNull()) ComposeDeepPart(Part, picture);
  return picture;
}
