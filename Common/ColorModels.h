// Colour representations and the conversions between RGB, HSV and HSL.
//
// TColor is 0x00BBGGRR (red in the low byte); a pixel is 0x00RRGGBB (blue in the low byte,
// byte 3 reserved), the layout of a 32-bit scan line and of TKvPM. RGB, S, V and L are in
// [0, 1]; hues are in degrees, [0, 360].
//
// Arithmetic is in double precision, every operation rounded to double (no extended
// intermediates): with the constants 1/3, 1/6 and 2/3 as doubles this keeps the HSL sector
// boundaries exact, so HSLToRGB(0, 1, 0.5) is exactly (1, 0, 0). "Round" is to nearest,
// ties to even, and a rounded value stored as a channel byte keeps only its low 8 bits
// (out-of-range inputs wrap).
// All functions are pure and allocate nothing.
#pragma once

#include <cstdint>

using TColor = std::uint32_t;

struct TRGB {
  double R = 0;
  double G = 0;
  double B = 0;
};

struct THSV {
  double H = 0;  // degrees
  double S = 0;
  double V = 0;
};

struct THSL {
  double H = 0;  // degrees
  double S = 0;
  double L = 0;
};

TRGB MakeRGB(double R, double G, double B);
THSV MakeHSV(double H, double S, double V);

// Channel bytes / 255.
TRGB ColorToRGBRec(TColor C);

// Transform → Fade: each colour byte halved, the top byte dropped (shifting the whole colour
// right by one moves each byte's lowest bit into the byte below's highest, which the mask
// clears). Times fades in a row.
constexpr std::uint64_t FadedColorBits(std::uint64_t Color, int Times = 1) {
  for (int k = 0; k < Times; ++k) Color = (Color >> 1) & 0x7F7F7Fu;
  return Color;
}
// Reorders the channel bytes of C into a pixel; the reserved byte is 0.
std::uint32_t ColorToPixel(TColor C);
TRGB PixelToRGB(std::uint32_t Pixel);
// Round(255 * channel) into each byte; the reserved byte is 0.
std::uint32_t RGBToPixel(const TRGB& RGB);
// HSVToRGB, then Round(255 * channel) into each byte; the top byte is 0.
TColor HSVToColor(const THSV& HSV);

THSV RGBToHSV(const TRGB& RGB);
// A negative hue is normalised first; a hue that is not finite counts as 0.
TRGB HSVToRGB(const THSV& HSV);
THSL RGBToHSL(const TRGB& RGB);
TRGB HSLToRGB(const THSL& HSL);

double MaxComponent(const TRGB& RGB);
double MinComponent(const TRGB& RGB);

// Brings H into [0, 360] by whole turns: a positive multiple of 360 gives 360, a
// non-positive one 0, and a hue already in [0, 360] is returned unchanged.
// The reduction is exact for every finite hue; a hue that is not finite gives NaN.
double NormalizeHue(double H);

// Bytes 0-2 equal; the reserved byte is ignored.
bool SameRGB(std::uint32_t A, std::uint32_t B);
// All 32 bits equal.
bool SamePixel(std::uint32_t A, std::uint32_t B);
