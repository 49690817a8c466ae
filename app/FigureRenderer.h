// TFigureRenderer: the picture the main window shows, drawn from a point set onto an image of
// any size without a window or a widget: the window's job list (the axes, the detailed set
// "henon", the picked orbits "orbit", here none) over the plot's black background, drawn by
// the plot's painter as the plot control's RenderToBitmap draws it.
#pragma once

#include <QImage>
#include <QSize>
#include <array>
#include <cstdint>

#include "KvStruct.h"
#include "PlotItems.h"
#include "PlotPainter.h"

class TFigureRenderer {
 public:
  explicit TFigureRenderer(bool Axes);
  TFigureRenderer(const TFigureRenderer&) = delete;
  TFigureRenderer& operator=(const TFigureRenderer&) = delete;

  // The window's default view [−1.5, 1.5]² fitted to Size as the window fits it to its plot:
  // the x range kept, the y range centred and scaled to the picture's aspect.
  static std::array<TKvR, 4> DefaultView(QSize Size);

  // The picture of the detailed set of orbit length Length (the window's worker's grid at the
  // current angle, colours from Seed) in View (XMIN, XMAX, YMIN, YMAX, a valid view) at Size
  // (Format_RGB32); a null image when the memory for it cannot be had. The grid assembles its
  // rows into the set as they complete, so the set and its cells are never held together.
  QImage Render(int Length, std::uint32_t Seed, const std::array<TKvR, 4>& View, QSize Size);

 private:
  TPlotItems FItems;
  TPlotPainter FPainter;
  TKvSet FSet;  // the set of the grid, lent to the painter while it is drawn
  TKvSet FNoOrbits;
};
