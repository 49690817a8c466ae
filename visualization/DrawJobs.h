// Draw jobs of the 2D plot control: the kinds of item, their general style, the job record,
// the axis styles and the module's default job.
//
// A job is a plain value. Jobs that draw bulk data (point sets, pixel matrices) carry only a
// name; the control asks its owner for the data by that name whenever it paints the job.
#pragma once

#include <QPoint>
#include <QString>

#include <array>
#include <limits>
#include <cstdint>
#include <vector>

#include "ColorModels.h"
#include "KvStruct.h"

// What a job draws. One byte; values above diColoredLines draw nothing.
enum TDrawItemKind : std::uint8_t {
  diNone = 0,
  diPixel = 1,
  diPointSet = 2,
  diColoredPlane = 3,
  diPixelSet = 4,
  diLines = 5,
  diCircle = 6,
  diPolygon = 7,
  diRectangle = 8,
  diSquare = 9,
  diArrow = 10,
  diText = 11,
  diAxes = 12,
  diVectorField = 13,
  diLine = 14,
  diColoredPointSet = 15,
  diColoredLines = 16,
};

// Where a positioned item sits relative to its reference point.
// Horizontal: 0 = the point is the left edge, 1 = the centre, 2 = the right edge.
// Vertical: 0 = the point is the top edge, 1 = the middle, 2 = the bottom edge.
struct TTextAnchor {
  std::uint8_t Horizontal = 0;
  std::uint8_t Vertical = 0;
  friend bool operator==(const TTextAnchor&, const TTextAnchor&) = default;
};

inline constexpr TTextAnchor AnchorTopLeft{0, 0};
inline constexpr TTextAnchor AnchorMiddleCenter{1, 1};

struct TMapElement {
  const char* Name;
  TTextAnchor Anchor;
};

// Names of all nine anchors ("top-left" ... "bottom-right"); the control itself never reads it.
extern const std::array<TMapElement, 9> AnchorMap;

// Font style set, one byte: bit 0 bold, bit 1 italic, bit 2 underline, bit 3 strike-out.
using TFontStyles = std::uint8_t;
inline constexpr TFontStyles fsBold = 1;
inline constexpr TFontStyles fsItalic = 2;
inline constexpr TFontStyles fsUnderline = 4;
inline constexpr TFontStyles fsStrikeOut = 8;

// Every field is zero or empty in a value-initialised record; DefaultDrawJob2D gives the
// working defaults.
struct TDrawJobGeneralStyle {
  TColor Color = 0;          // pen, point, text and vector-field base colour
  TColor FillColor = 0;      // brush: filled shapes, arrowheads, text background
  TColor AuxColor = 0;       // no 2D kind reads it
  std::int32_t PenWidth = 0; // pixels; diColoredPlane: cell width (1/1000 world units);
                             // diVectorField: arrow length in pixels
  std::int32_t SizeA = 0;    // diColoredPlane: cell height (1/1000 world units);
                             // diArrow: head half-width (px); diVectorField: pen width
  std::int32_t SizeB = 0;    // diArrow: head length (px); diVectorField: low 16 bits head
                             // length, high 16 bits head half-width (px)
  std::int32_t Mode = 0;     // diVectorField: 0 fixed length, 1 scaled, 2 coloured by size
  QString FontName;          // diText font face
  TKvR FontSize = 0;         // diText cell height: pixels, or world y units
  TFontStyles FontStyle = 0;
  std::int32_t FontOrientation = 0;  // tenths of a degree, counter-clockwise
  bool Filled = false;       // shapes: solid brush; text: opaque background
  TTextAnchor Anchor;
};

struct TDrawJob2D {
  QString Name;  // key of the data requests; for diText the text drawn
  TDrawItemKind Kind = diNone;
  TDrawJobGeneralStyle Style;
  TKvRArray P1;  // [x, y]: position, first point, circle centre, arrow tail
  TKvRArray P2;  // second point (diLine), [width, height] (diRectangle), side (diSquare:
                 // P2[0]) or vector (diArrow)
  TKvR Radius = 0;  // diCircle, world units
  QPoint PixelPos;  // frame pixels, used when UsePixelPos
  bool UsePixelPos = false;
  bool FontSizeInPixels = false;
};
using TDrawJobs2D = std::vector<TDrawJob2D>;

// The three-dimensional counterparts; nothing in this system draws them.
struct TDrawJob3D : TDrawJob2D {};

// Style of one coordinate axis. Value-initialised: all zero; DefaultAxisStyle2D gives the
// defaults the control starts with.
struct TAxisStyle2D {
  bool Visible = false;
  TKvR Position = 0;  // where the axis crosses the other coordinate (world units)
  std::int32_t PenWidth = 0;
  TColor Color = 0;
  bool ShowTicks = false;
  TKvR TickSpacing = 0;  // world units
  bool ShowLabels = false;
  TKvR LabelSpacing = 0;  // world units
  bool Bounded = false;   // line only from -HalfLength to +HalfLength
  TKvR HalfLength = 0;
  TColor TickColor = 0;
  std::int32_t TickLength = 0;  // pixels
  std::int32_t FontSize = 0;    // points
  TFontStyles FontStyle = 0;
  TColor FontColor = 0;
  std::int32_t FontOrientation = 0;  // tenths of a degree
  bool OpaqueLabels = false;
  TKvR Reserved1 = 0;  // never read by the control
  TKvR Reserved2 = 0;
};

struct TAxisStyle3D : TAxisStyle2D {};

// A job with every default: name empty, kind diNone, white colours, PenWidth = SizeA =
// SizeB = 1, Mode 0, "Arial" 10, no style, orientation 0, Filled, anchored top-left,
// P1 = [0, 0], P2 = [1, 1], Radius 4, PixelPos (0, 0), UsePixelPos false,
// FontSizeInPixels true.
TDrawJob2D DefaultDrawJob2D();

// The axis style both axes of a new control get.
TAxisStyle2D DefaultAxisStyle2D();

// The module's default job, copied into the slots RemoveJob blanks. Filled by
// StartupDrawJobs (once, at program start-up, before any control paints) and released by
// ShutdownDrawJobs.
extern TDrawJob2D DefaultJob;
void StartupDrawJobs();
void ShutdownDrawJobs();
