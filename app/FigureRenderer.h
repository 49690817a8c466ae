// TFigureRenderer: the picture the main window shows, drawn from a point set onto an image of
// any size without a window: the window's job list (the axes, the detailed set "henon", the
// picked orbits "orbit", here none) over the plot control's black background.
#pragma once

#include <QImage>
#include <QSize>
#include <array>
#include <memory>

#include "KvStruct.h"

class TVisualizationControl2D;

class TFigureRenderer {
 public:
  explicit TFigureRenderer(bool Axes);
  ~TFigureRenderer();
  TFigureRenderer(const TFigureRenderer&) = delete;
  TFigureRenderer& operator=(const TFigureRenderer&) = delete;

  // The window's default view [−1.5, 1.5]² fitted to Size as the window fits it to its plot:
  // the x range kept, the y range centred and scaled to the picture's aspect.
  static std::array<TKvR, 4> DefaultView(QSize Size);

  // The picture of Set in View (XMIN, XMAX, YMIN, YMAX) at Size, as the plot control's
  // RenderToBitmap gives it (Format_RGB32).
  QImage Render(const TKvSet& Set, const std::array<TKvR, 4>& View, QSize Size);

 private:
  std::unique_ptr<TVisualizationControl2D> FPlot;
  const TKvSet* FSet = nullptr;  // lent to the control while Render paints
  TKvSet FNoOrbits;
};
