/*
 * Turns a part's index buffers into images by two routes: DeepPicture paints the orbits straight
 * onto the background, while DeepOverlay paints them onto a transparent image that DrawDeepOverlay
 * later copies over a frame. Both routes paint the orbits through ComposeDeepPart. An image that
 * could not be allocated is returned null before anything is painted on it.
 */
#include "DeepPicture.h"

#include <cstdint>
#include <stdexcept>

#include "DrawJobs.h"
#include "IndexCompose.h"
#include "PlotItems.h"
#include "PlotMap.h"
#include "PlotPainter.h"

void ComposeDeepPart(const TDeepPart& Part, QImage& Frame, const std::vector<TColor>* Colours) {
  const std::vector<TColor> colours = Colours ? *Colours : DeepColours(Part.Params);
  ComposeIndexPicture(Part.Buffers, colours.data(), colours.size(), Part.Params.Shading, Frame);
}

QImage DeepOverlay(const TDeepPart& Part) {
  QImage overlay(Part.Params.Width, Part.Params.Height, QImage::Format_ARGB32);
  if (overlay.isNull()) return overlay;
  // A new QImage holds uninitialised memory. The zero written here stays wherever no orbit paints,
  // and DrawDeepOverlay takes it as transparent.
  overlay.fill(0u);
  ComposeDeepPart(Part, overlay);
  // Every pixel is opaque or 0: the same words premultiplied.
  overlay.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
  return overlay;
}

void DrawDeepOverlay(const QImage& Overlay, QImage& Frame) {
  // The loop below reads and writes both images as 32-bit words over the frame's width and height,
  // so another depth or size would run outside the rows.
  if (Overlay.size() != Frame.size() || Overlay.depth() != 32 || Frame.depth() != 32)
    throw std::invalid_argument("the overlay does not fit the frame");
  const int width = Frame.width();
  for (int row = 0; row < Frame.height(); ++row) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(Overlay.constScanLine(row));
    auto* to = reinterpret_cast<std::uint32_t*>(Frame.scanLine(row));
    // Alpha is either 0 or 255 here, so choosing replaces blending: 0xFF102030 overwrites the
    // frame's word, 0 keeps it.
    for (int col = 0; col < width; ++col) to[col] = (from[col] >> 24) != 0 ? from[col] : to[col];
  }
}

QImage DeepBackground(const TDeepParams& Params, bool Axes, const std::atomic<bool>* Stop) {
  const TDeepParams& p = Params;
  QImage picture(p.Width, p.Height, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  picture.fill(0xFF000000u);  // the plot's background, BgColor 0
  if (Axes) {
    TPlotItems items;
    items.XAxis = DefaultAxisStyle2D();
    items.YAxis = DefaultAxisStyle2D();
    items.Stop = Stop;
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

QImage DeepPicture(const TDeepPart& Part, bool Axes, const std::vector<TColor>* Colours,
                   const std::atomic<bool>* Stop) {
  QImage picture = DeepBackground(Part.Params, Axes, Stop);
  if (!picture.isNull()) ComposeDeepPart(Part, picture, Colours);
  return picture;
}
