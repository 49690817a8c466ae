#include "Gradients.h"

#include <QImage>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ColorModels.h"

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// Round(255 * x) to nearest, ties to even, low 8 bits: what RGBToPixel stores. cvtsd2si
// under the default rounding mode is what llrint does on this platform, also for NaN and
// values out of range.
inline std::uint32_t Channel(double x) {
#if defined(__SSE2__) && defined(__x86_64__)
  return static_cast<std::uint32_t>(_mm_cvtsd_si64(_mm_set_sd(255.0 * x))) & 0xFFu;
#else
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llrint(255.0 * x))) & 0xFFu;
#endif
}

inline std::uint32_t Pixel(std::uint32_t R, std::uint32_t G, std::uint32_t B) {
  return 0xFF000000u | R << 16 | G << 8 | B;
}

// The hue-only part of HSVToRGB: the sector 0..5 and the fraction f inside it.
struct THueSector {
  int Sector;
  double F;
};

THueSector SectorOf(double H) {
  if (H < 0.0) H = NormalizeHue(H);
  if (!std::isfinite(H)) H = 0.0;
  const double x = H / 60.0;
  const double k = std::floor(x);
  return THueSector{static_cast<int>(k < 6.0 ? k : std::fmod(k, 6.0)), x - k};
}

}  // namespace

void FillSVGradient(QImage& Image, double Hue) {
  const int w = Image.width(), h = Image.height();
  if (w <= 0 || h <= 0) return;
  const double sx = 1.0 / w, sy = 1.0 / h;
  const THueSector hs = SectorOf(Hue);
  const double f = hs.F;
  // Per column the factors of p, q and t of HSVToRGB: p = (1 - s) v, q = (1 - f s) v,
  // t = (1 - (1 - f) s) v.
  std::vector<double> pf(w), qf(w), tf(w);
  for (int j = 0; j < w; ++j) {
    const double s = j * sx;
    pf[j] = 1.0 - s;
    qf[j] = 1.0 - f * s;
    tf[j] = 1.0 - (1.0 - f) * s;
  }
  for (int i = 0; i < h; ++i) {
    const double v = i * sy;
    const std::uint32_t cv = Channel(v);
    auto* line = reinterpret_cast<std::uint32_t*>(Image.scanLine(i));
    switch (hs.Sector) {
      case 0:  // (v, t, p)
        for (int j = 0; j < w; ++j) line[j] = Pixel(cv, Channel(tf[j] * v), Channel(pf[j] * v));
        break;
      case 1:  // (q, v, p)
        for (int j = 0; j < w; ++j) line[j] = Pixel(Channel(qf[j] * v), cv, Channel(pf[j] * v));
        break;
      case 2:  // (p, v, t)
        for (int j = 0; j < w; ++j) line[j] = Pixel(Channel(pf[j] * v), cv, Channel(tf[j] * v));
        break;
      case 3:  // (p, q, v)
        for (int j = 0; j < w; ++j) line[j] = Pixel(Channel(pf[j] * v), Channel(qf[j] * v), cv);
        break;
      case 4:  // (t, p, v)
        for (int j = 0; j < w; ++j) line[j] = Pixel(Channel(tf[j] * v), Channel(pf[j] * v), cv);
        break;
      default:  // (v, p, q)
        for (int j = 0; j < w; ++j) line[j] = Pixel(cv, Channel(pf[j] * v), Channel(qf[j] * v));
        break;
    }
  }
}

void FillHSGradient(QImage& Image, double Value) {
  const int w = Image.width(), h = Image.height();
  if (w <= 0 || h <= 0) return;
  const double sx = 360.0 / w, sy = 1.0 / h;
  const double v = Value;
  std::vector<THueSector> sectors(w);
  for (int j = 0; j < w; ++j) sectors[j] = SectorOf(j * sx);
  const std::uint32_t cv = Channel(v);
  for (int i = 0; i < h; ++i) {
    const double s = i * sy;
    const std::uint32_t cp = Channel((1.0 - s) * v);
    auto* line = reinterpret_cast<std::uint32_t*>(Image.scanLine(i));
    for (int j = 0; j < w; ++j) {
      const double f = sectors[j].F;
      switch (sectors[j].Sector) {
        case 0:
          line[j] = Pixel(cv, Channel((1.0 - (1.0 - f) * s) * v), cp);
          break;
        case 1:
          line[j] = Pixel(Channel((1.0 - f * s) * v), cv, cp);
          break;
        case 2:
          line[j] = Pixel(cp, cv, Channel((1.0 - (1.0 - f) * s) * v));
          break;
        case 3:
          line[j] = Pixel(cp, Channel((1.0 - f * s) * v), cv);
          break;
        case 4:
          line[j] = Pixel(Channel((1.0 - (1.0 - f) * s) * v), cp, cv);
          break;
        default:
          line[j] = Pixel(cv, cp, Channel((1.0 - f * s) * v));
          break;
      }
    }
  }
}
