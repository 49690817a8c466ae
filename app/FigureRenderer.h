// TFigureRenderer: the picture the main window shows, drawn from a point set onto an image of
// any size without a window or a widget: the window's job list (the axes, the detailed set
// "henon", the picked orbits "orbit", here none) over the plot's black background, drawn by
// the plot's painter as the plot control's RenderToBitmap draws it.
#pragma once

#include <QImage>
#include <QSize>
#include <array>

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

  // The picture of Set in View (XMIN, XMAX, YMIN, YMAX, a valid view) at Size (Format_RGB32);
  // a null image when the memory for it cannot be had.
  QImage Render(const TKvSet& Set, const std::array<TKvR, 4>& View, QSize Size);

 private:
  TPlotItems FItems;
  TPlotPainter FPainter;
  const TKvSet* FSet = nullptr;  // lent to the painter while Render draws
  TKvSet FNoOrbits;
};
