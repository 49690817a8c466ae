// Pixmaps (TKvPM) and their raster operations, and the conversions to and from bitmaps.
//
// A pixmap is rectangular: its width is the length of row 0 (0 when it has no rows).
// An operation that reads Width pixels of every row raises an assertion error for a row
// shorter than row 0 instead of reading past it.
// A pixel is 0x00RRGGBB with byte 3 reserved; the pixmap operations keep or set that byte
// as documented per operation.
//
// A bitmap is a QImage in Format_RGB32 (pixel 0xAARRGGBB, row r = scanLine(r)); rows move
// between scan lines and pixmap rows as whole memory blocks. A bitmap made from a pixmap
// carries 0xFF in the top byte of every pixel, as Qt requires of an RGB32 image that is
// drawn or saved; the pixmap itself is left as it is.
#pragma once

#include <cstdint>

#include "KvStruct.h"

class QImage;

// Size.
int PixmapHeight(const TKvPM& PM);
int PixmapWidth(const TKvPM& PM);
void GetPixmapSize(const TKvPM& PM, int& Height, int& Width);
// PM becomes Height rows of Width pixels; pixels kept where the old pixmap had them, new
// ones 0. Keeps the storage when the size does not change. Negative sizes are an
// assertion error.
void SetPixmapSize(TKvPM& PM, int Height, int Width);

// Bitmap conversion (GUI thread).
// Converts Bitmap to Format_RGB32 in place, then makes PM its height in rows of its width
// in pixels and copies scan line r into row r (the top byte into the reserved byte).
void BitmapToPixmap(QImage& Bitmap, TKvPM& PM);
TKvPM BitmapToPixmap(QImage& Bitmap);
// The module's conversion bitmap holding PM, or nullptr when PM has no rows or an empty
// row 0 (the previous conversion bitmap then stays). The module owns the result: it is
// valid until the next call; draw from it or copy it.
const QImage* PixmapToBitmap(const TKvPM& PM);
// Makes Bitmap a Format_RGB32 image of PM's size and copies row r into scan line r.
// PM must have at least one row.
void CopyPixmapToBitmap(const TKvPM& PM, QImage& Bitmap);

// Copies and comparison.
TKvPM CopyPixmap(const TKvPM& PM);
// The rectangle Left..Right x Top..Bottom, 1-based and inclusive, clamped to the pixmap.
// A rectangle that is empty after clamping gives a pixmap with no rows.
TKvPM CropPixmap(const TKvPM& PM, int Left, int Top, int Right, int Bottom);
// Equal sizes and every pixel equal in all 32 bits.
bool SamePixmap(const TKvPM& A, const TKvPM& B);

// Colour operations: rewrite PM's pixels in place, allocate nothing, return PM.
// Bytes 0-2 := 255 - byte; byte 3 kept.
TKvPM& InvertPixmap(TKvPM& PM);
// Bytes 0-2 := the largest of the three (HSV value with saturation 0); byte 3 kept.
TKvPM& GreyscalePixmap(TKvPM& PM);
// V := 1 - V in HSV; byte 3 := 0.
TKvPM& InvertPixmapValue(TKvPM& PM);
// L := 1 - L in HSL; byte 3 := 0.
TKvPM& InvertPixmapLightness(TKvPM& PM);
// White (bytes 0-2) becomes 0, else black (bytes 0-2) becomes 0x00FFFFFF; others kept.
TKvPM& SwapPixmapBlackWhite(TKvPM& PM);

// Flips: new pixmaps.
TKvPM FlipPixmapV(const TKvPM& PM);  // row r := source row (height - 1 - r)
TKvPM FlipPixmapH(const TKvPM& PM);  // pixel (r, c) := source pixel (r, width - 1 - c)
