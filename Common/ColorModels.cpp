#include "ColorModels.h"

#include <cmath>

namespace {

constexpr double kThird = 1.0 / 3.0;
constexpr double kSixth = 1.0 / 6.0;
constexpr double kTwoThirds = 2.0 / 3.0;

// Round(255 * x), low 8 bits. llrint of a value out of range or NaN gives an unspecified
// integer but is defined behaviour, unlike a cast.
inline std::uint32_t ChannelByte(double x) {
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llrint(255.0 * x)) & 0xFFu);
}

// The hue shared by RGBToHSV and RGBToHSL. Ties of the maximum go to R, then G.
inline double HueOf(const TRGB& c, double mx, double mn) {
  if (mx == mn) return 0.0;
  const double delta = mx - mn;
  double h;
  if (mx == c.R)
    h = 60.0 * (c.G - c.B) / delta;
  else if (mx == c.G)
    h = 60.0 * (c.B - c.R) / delta + 120.0;
  else
    h = 60.0 * (c.R - c.G) / delta + 240.0;
  return NormalizeHue(h);
}

// One HSL channel from its hue parameter t (already brought into [0, 1]).
inline double HSLChannel(double m1, double m2, double t) {
  if (t < kSixth) return m1 + (m2 - m1) * 6.0 * t;
  if (t < 0.5) return m2;
  if (t < kTwoThirds) return m1 + (m2 - m1) * 6.0 * (kTwoThirds - t);
  return m1;
}

inline double WrapUnit(double t) {
  if (t < 0.0) t += 1.0;
  if (t > 1.0) t -= 1.0;
  return t;
}

}  // namespace

TRGB MakeRGB(double R, double G, double B) { return TRGB{R, G, B}; }

THSV MakeHSV(double H, double S, double V) { return THSV{H, S, V}; }

TRGB ColorToRGBRec(TColor C) {
  return TRGB{(C & 0xFFu) / 255.0, ((C >> 8) & 0xFFu) / 255.0, ((C >> 16) & 0xFFu) / 255.0};
}

std::uint32_t ColorToPixel(TColor C) {
  const std::uint32_t r = C & 0xFFu, g = (C >> 8) & 0xFFu, b = (C >> 16) & 0xFFu;
  return (r << 16) | (g << 8) | b;
}

TRGB PixelToRGB(std::uint32_t Pixel) {
  return TRGB{((Pixel >> 16) & 0xFFu) / 255.0, ((Pixel >> 8) & 0xFFu) / 255.0,
              (Pixel & 0xFFu) / 255.0};
}

std::uint32_t RGBToPixel(const TRGB& RGB) {
  return (ChannelByte(RGB.R) << 16) | (ChannelByte(RGB.G) << 8) | ChannelByte(RGB.B);
}

TColor HSVToColor(const THSV& HSV) {
  const TRGB c = HSVToRGB(HSV);
  return ChannelByte(c.R) | (ChannelByte(c.G) << 8) | (ChannelByte(c.B) << 16);
}

double MaxComponent(const TRGB& RGB) {
  const double m = RGB.R > RGB.G ? RGB.R : RGB.G;
  return m > RGB.B ? m : RGB.B;
}

double MinComponent(const TRGB& RGB) {
  const double m = RGB.R < RGB.G ? RGB.R : RGB.G;
  return m < RGB.B ? m : RGB.B;
}

double NormalizeHue(double H) {
  // The result of subtracting (adding) 360 while H > 360 (H < 0): fmod is exact, as is
  // every step of that loop but the last addition, which is rounded the same way here.
  // The loop itself would never end for huge or infinite hues.
  if (H > 360.0) {
    if (H <= 720.0) return H - 360.0;
    const double r = std::fmod(H, 360.0);  // [0, 360); NaN for +inf
    return r == 0.0 ? 360.0 : r;
  }
  if (H < 0.0) {
    if (H >= -360.0) return H + 360.0;
    const double r = std::fmod(H, 360.0);  // (-360, 0]; NaN for -inf
    return r == 0.0 ? 0.0 : r + 360.0;
  }
  return H;
}

THSV RGBToHSV(const TRGB& RGB) {
  const double mx = MaxComponent(RGB), mn = MinComponent(RGB);
  THSV r;
  r.H = HueOf(RGB, mx, mn);
  r.S = mx == 0.0 ? 0.0 : 1.0 - mn / mx;
  r.V = mx;
  return r;
}

TRGB HSVToRGB(const THSV& HSV) {
  double h = HSV.H;
  if (h < 0.0) h = NormalizeHue(h);
  if (!std::isfinite(h)) h = 0.0;
  const double s = HSV.S, v = HSV.V;
  const double x = h / 60.0;
  const double k = std::floor(x);
  const int sector = static_cast<int>(k < 6.0 ? k : std::fmod(k, 6.0));  // k >= 0, finite
  const double f = x - k;
  const double p = (1.0 - s) * v;
  const double q = (1.0 - f * s) * v;
  const double t = (1.0 - (1.0 - f) * s) * v;
  switch (sector) {
    case 0: return TRGB{v, t, p};
    case 1: return TRGB{q, v, p};
    case 2: return TRGB{p, v, t};
    case 3: return TRGB{p, q, v};
    case 4: return TRGB{t, p, v};
    default: return TRGB{v, p, q};
  }
}

THSL RGBToHSL(const TRGB& RGB) {
  const double mx = MaxComponent(RGB), mn = MinComponent(RGB);
  const double sum = mx + mn;
  THSL r;
  r.H = HueOf(RGB, mx, mn);
  if (mx == mn)
    r.S = 0.0;
  else if (sum > 1.0)
    r.S = (mx - mn) / (2.0 - sum);
  else
    r.S = (mx - mn) / sum;
  r.L = sum / 2.0;
  return r;
}

TRGB HSLToRGB(const THSL& HSL) {
  const double l = HSL.L, s = HSL.S;
  const double m2 = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
  const double m1 = 2.0 * l - m2;
  const double h = HSL.H / 360.0;
  return TRGB{HSLChannel(m1, m2, WrapUnit(h + kThird)), HSLChannel(m1, m2, WrapUnit(h)),
              HSLChannel(m1, m2, WrapUnit(h - kThird))};
}

bool SameRGB(std::uint32_t A, std::uint32_t B) { return ((A ^ B) & 0x00FFFFFFu) == 0; }

bool SamePixel(std::uint32_t A, std::uint32_t B) { return A == B; }
