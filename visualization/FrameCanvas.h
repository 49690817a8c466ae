// TFrameCanvas: the 2D canvas over the plot control's frame (a Format_RGB32 QImage).
//
// It keeps the canvas state that carries over from one draw job to the next (pen, brush,
// font, background mode, pen position) and draws with the conventions the jobs rely on:
// a line stops before its end point (which becomes the pen position); a rectangle's
// right and bottom edges lie one pixel inside x2 and y2; no anti-aliasing; everything is
// clipped to the target. Colours are TColor (0x00BBGGRR); written pixels carry 0xFF in
// the top byte.
#pragma once

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "ColorModels.h"
#include "DrawJobs.h"

class QPainter;

enum TBackgroundMode : std::uint8_t { bmTransparent = 1, bmOpaque = 2 };

class TFrameCanvas {
 public:
  explicit TFrameCanvas(QImage* Target);
  ~TFrameCanvas();
  TFrameCanvas(const TFrameCanvas&) = delete;
  TFrameCanvas& operator=(const TFrameCanvas&) = delete;

  // State. A new canvas has a black pen of width 1, a solid white brush, the platform's
  // default font face at 8 points in black, no style or orientation, an opaque
  // background mode and the pen at (0, 0).
  TColor PenColor = 0;
  int PenWidth = 1;
  TColor BrushColor = 0xFFFFFF;
  bool BrushClear = false;
  QString FontName;
  int FontHeight = 0;     // character cell in pixels when > 0, glyph size when < 0
  int FontPointSize = 8;  // used when FontHeight is 0
  // Point sizes are drawn this many times as large (the pixel ratio of the picture drawn on);
  // pixel sizes are taken as they are.
  double FontScale = 1;
  TFontStyles FontStyle = 0;
  int FontOrientation = 0;  // tenths of a degree, counter-clockwise
  TColor FontColor = 0;
  TBackgroundMode BackgroundMode = bmOpaque;
  QPoint PenPos;

  // Setting the brush colour also makes the brush solid.
  void SetBrushColor(TColor Color) {
    BrushColor = Color;
    BrushClear = false;
  }
  void SetFontHeight(int Pixels) { FontHeight = Pixels; }
  void SetFontSize(int Points) {
    FontPointSize = Points;
    FontHeight = 0;
  }

  int Width() const;
  int Height() const;

  void SetPixel(int X, int Y, TColor Color);
  void MoveTo(int X, int Y) { PenPos = QPoint(X, Y); }
  // Pen line from PenPos up to but not including (X, Y), which becomes PenPos.
  void LineTo(int X, int Y);
  void Polyline(const QPoint* Points, std::size_t Count);
  // Closed outline with the pen, interior with the brush unless it is clear.
  void Polygon(const QPoint* Points, std::size_t Count);
  // Ellipse inscribed in the box; corners in any order.
  void Ellipse(int X1, int Y1, int X2, int Y2);
  // Outline with the pen and interior with the brush; right and bottom edges one pixel
  // inside X2 and Y2; corners in any order.
  void Rectangle(int X1, int Y1, int X2, int Y2);
  // Fills X1..X2-1 x Y1..Y2-1 with the brush colour (whatever the brush style).
  void FillRect(int X1, int Y1, int X2, int Y2);
  // Text with its top-left at (X, Y) (rotated about that point by the orientation); on a
  // box of the brush colour in opaque background mode.
  void TextOut(int X, int Y, const QString& Text);
  QSize TextExtent(const QString& Text);
  int TextWidth(const QString& Text) { return TextExtent(Text).width(); }
  int TextHeight(const QString& Text) { return TextExtent(Text).height(); }
  // Copies Bitmap's pixels with its top-left at (X, Y).
  void Draw(int X, int Y, const QImage& Bitmap);

  // Finishes any painting in progress; call before touching the target's pixels directly
  // and before the target is resized or read.
  void Flush();
  // Finishes any painting in progress and draws on Target from now on; the state stays.
  void SetTarget(QImage* Target) {
    Flush();
    FTarget = Target;
  }

 private:
  QPainter& Painter();
  // The font of the canvas state; for a cell height (FontHeight > 0) also the leading,
  // the pixels the face's cell lacks at that size, added above the glyphs.
  QFont CurrentFont(int* Leading = nullptr) const;
  struct TSizedFont {
    int Pixels;  // pixel size
    int Cell;    // the face's cell at that size
  };
  // The largest pixel size at which Font's cell is at most Cell pixels on the target.
  TSizedFont SizeForCell(QFont Font, int Cell) const;
  void SolidLine(int X1, int Y1, int X2, int Y2, TColor Color);
  void WideLine(int X1, int Y1, int X2, int Y2);
  int WidePenWidth() const;  // PenWidth limited to 1 .. 65536

  QImage* FTarget;
  std::unique_ptr<QPainter> FPainter;
  // Sizes found by PointSizeForCell, by font (without its size) and cell.
  mutable QHash<QString, TSizedFont> FSizeForCell;
};
