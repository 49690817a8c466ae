// The gradients of the two colour maps, written straight into the scan lines of an RGB32
// image. Every pixel is exactly RGBToPixel(HSVToRGB(triple)) (with 0xFF in the top byte, as
// an image drawn on screen needs) for the triple of its row i and column j; only the work
// that does not depend on both i and j is taken out of the loops.
#pragma once

class QImage;

// Row i, column j: (Hue, j / W, i / H) with 1 / W and 1 / H computed once as doubles and
// multiplied. Image must be Format_RGB32; an empty image is left alone.
void FillSVGradient(QImage& Image, double Hue);
// Row i, column j: (j * 360 / W, i / H, Value), likewise.
void FillHSGradient(QImage& Image, double Value);
