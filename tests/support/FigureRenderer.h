// TFigureRenderer: the picture the main window shows, drawn from a point set onto an image of
// any size without a window or a widget: the picture's jobs (MainPicture: the axes, the
// detailed set "henon", the picked orbits "orbit", here none) over the plot's black
// background, drawn by the plot's painter as the plot control's RenderToBitmap draws it. The
// tests' reference for the pictures that render draws by other means.
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>

#include "KvStruct.h"
#include "MainPicture.h"
#include "PlotItems.h"
#include "PlotPainter.h"

// What a picture of the detailed set is made of, besides the map's angle (process-wide, read
// when a picture is computed).
struct TRenderSettings {
  int Length = MainPicture::DefaultHighResLength;  // orbit length of the detailed set
  std::uint32_t Seed = 0;                          // seed of the orbit colours
  int Threads = 0;  // threads computing the grid; 0: one per core (the picture is the same)
  MainPicture::TView View = MainPicture::DefaultView;  // a valid view
  QSize Size{1920, 1080};
  bool Axes = true;  // the coordinate axes are drawn
};

class TFigureRenderer {
 public:
  explicit TFigureRenderer(const TRenderSettings& Settings);
  TFigureRenderer(const TFigureRenderer&) = delete;
  TFigureRenderer& operator=(const TFigureRenderer&) = delete;

  const TRenderSettings& Settings() const { return FSettings; }

  // The picture of the detailed set (the window's worker's grid at the current angle) in the
  // settings' view at their size (Format_RGB32); a null image when the memory for it cannot be
  // had. The grid assembles its rows into the set as they complete, so the set and its cells
  // are never held together.
  QImage Render();

 private:
  TRenderSettings FSettings;
  TPlotItems FItems;
  TPlotPainter FPainter;
  TKvSet FSet;  // the set of the grid, lent to the painter while it is drawn
  TKvSet FNoOrbits;
};
