// TPlotPainter: draws a plot's jobs onto any Format_RGB32 image through a world <-> pixel map.
// The plot control draws its screen frame and its exports with it; the program draws pictures
// without any window with it. It needs a GUI application object (fonts), not a widget.
//
// The painter keeps one canvas whose state (pen, brush, font, pen position) carries over from
// one job to the next and from one pass to the next, whatever image each pass draws on.
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstddef>
#include <vector>

#include "FrameCanvas.h"
#include "PixelAxisMap.h"
#include "PlotItems.h"
#include "PlotMap.h"

// What the painter's axes cost and showed, counted for tests and benchmarks.
struct TAxesTrace {
  struct TLabel {
    bool Vertical;  // on the y axis
    TKvR Value;     // the tick value the label stands for
    int Pixel;      // the tick's column (x axis) or row (y axis)
    QString Text;
  };
  long long Steps = 0;         // values the walks along the axes looked at
  std::vector<TLabel> Labels;  // the labels drawn, in drawing order
};

class TPlotPainter {
 public:
  TPlotPainter();
  ~TPlotPainter();
  TPlotPainter(const TPlotPainter&) = delete;
  TPlotPainter& operator=(const TPlotPainter&) = delete;

  // The background over the whole image, then every job of Items in index order (a copy of
  // each: jobs a request handler appends meanwhile wait for the next pass). Image has Map's
  // size, or is null when Map has no pixels.
  void Paint(QImage& Image, const TPlotMap& Map, TPlotItems& Items);
  // Draws one job. Raises EAccessViolation when the data-request event the kind needs is not
  // assigned. A request left unanswered (the reference still null) draws nothing; missing
  // elements of P1, P2 count as 0, point vectors shorter than the kind reads are skipped (a
  // missing colour is 0).
  void PaintJob(QImage& Image, const TPlotMap& Map, TPlotItems& Items, const TDrawJob2D& Job);
  // Finishes any drawing in progress: call before reading or resizing the image.
  void Flush();
  // Finishes and lets go of the image last drawn on (before it goes away).
  void Release();
  // From now on the axes add what they cost and show to *trace (nothing when null).
  void TraceAxes(TAxesTrace* trace) { FAxesTrace = trace; }

 private:
  // Points the pass's fields and the canvas at Image, Map and Items.
  void Begin(QImage& Image, const TPlotMap& Map, TPlotItems& Items);
  // A pass may start inside another (a data-request handler that paints): the inner pass
  // gives the outer one its image, map and items back when it ends, also by an exception.
  class TPassScope;
  void Dispatch(const TDrawJob2D& Job);

  // Painting of the kinds that need more than a few lines (PaintJob.cpp, PaintAxes.cpp).
  void RequestPointSet(const TDrawJob2D& Job, const char* KindName);
  void RequestPixelMatrix(const TDrawJob2D& Job);
  void PaintPointSet(const TDrawJob2D& Job);
  void PaintColoredPointSet(const TDrawJob2D& Job);
  void PaintColoredPlane(const TDrawJob2D& Job);
  void PaintPixelSet(const TDrawJob2D& Job);
  void PaintLines(const TDrawJob2D& Job, bool Closed);
  void PaintColoredLines(const TDrawJob2D& Job);
  void PaintCircle(const TDrawJob2D& Job);
  void PaintRectangle(const TDrawJob2D& Job);
  void PaintArrow(const TDrawJob2D& Job);
  void PaintText(const TDrawJob2D& Job);
  void PaintAxes();
  // One axis: the y axis when vertical, else the x axis.
  void PaintAxis(bool vertical);
  void PaintVectorField(const TDrawJob2D& Job);
  void PaintLine(const TDrawJob2D& Job);
  // The reference point of a positioned item of Size pixels, moved by its anchor.
  QPoint AnchoredTopLeft(const TDrawJob2D& Job, QSize Size) const;
  // FPointBuffer := the pixel of every point of PointSetRef; returns the count.
  std::size_t FillPointBuffer();
  // Brings FXMap, FYMap up to date with the map; false when the view does not allow the
  // fast mapping.
  bool PrepareAxisMaps();

  QImage FNoImage;             // the canvas's target between passes after Release
  QImage* FImage = &FNoImage;  // the image of the current pass
  const TPlotMap* FMap = nullptr;
  TPlotItems* FItems = nullptr;
  TFrameCanvas FCanvas{&FNoImage};
  std::vector<QPoint> FPointBuffer;  // scratch, reused between passes
  TPixelAxisMap FXMap;               // exact fast conversions for the map last prepared
  TPixelAxisMap FYMap;
  TViewState2D FMappedView{};
  int FMappedWidth = -1;
  int FMappedHeight = -1;
  TAxesTrace* FAxesTrace = nullptr;
};
