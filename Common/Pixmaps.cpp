/*
 * Converts between pixel grids stored as separate rows and Qt images, and crops, mirrors and
 * recolours the grids. Row 0 sets the width, so code that reads a fixed number of pixels per row
 * first checks that the rows are long enough. The recolouring functions change the grid in place
 * and return it for chaining, while cropping and flipping build a new one. PixmapToBitmap draws
 * into one shared image, so two of its results point to the same object.
 */
#include "Pixmaps.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <new>

#include "ColorModels.h"

namespace {

constexpr std::uint32_t kOpaque = 0xFF000000u;  // top byte Qt wants in a drawn RGB32 image
constexpr std::uint32_t kRGBMask = 0x00FFFFFFu;

// The bitmap PixmapToBitmap hands out; it lives until the next call.
QImage& ConversionBitmap() {
  static QImage bitmap;
  return bitmap;
}

bool RowsHoldWidth(const TKvPM& PM, std::size_t Width) {
  for (const auto& row : PM)
    if (row.size() < Width) return false;
  return true;
}

template <class F>
void ForEachPixel(TKvPM& PM, F f) {
  for (auto& row : PM)
    for (std::uint32_t& p : row) p = f(p);
}

// For the costly colour-model conversions: a frame is mostly runs of one colour, so the
// result for the previous pixel is kept and reused while the input repeats.
template <class F>
void ForEachPixelRemembering(TKvPM& PM, F f) {
  // Without this flag a first pixel of 0 would match the initial lastIn and be written as 0
  // without asking f. Reuse also requires that f depends on nothing but the pixel.
  bool known = false;
  std::uint32_t lastIn = 0, lastOut = 0;
  for (auto& row : PM)
    for (std::uint32_t& p : row) {
      if (!known || p != lastIn) {
        lastIn = p;
        lastOut = f(p);
        known = true;
      }
      p = lastOut;
    }
}

}  // namespace

int PixmapHeight(const TKvPM& PM) { return static_cast<int>(PM.size()); }

int PixmapWidth(const TKvPM& PM) { return PM.empty() ? 0 : static_cast<int>(PM[0].size()); }

void GetPixmapSize(const TKvPM& PM, int& Height, int& Width) {
  Height = PixmapHeight(PM);
  Width = PixmapWidth(PM);
}

void SetPixmapSize(TKvPM& PM, int Height, int Width) {
  KV_ASSERT(Height >= 0 && Width >= 0, "SetPixmapSize: negative size");
  PM.resize(static_cast<std::size_t>(Height));
  for (auto& row : PM) row.resize(static_cast<std::size_t>(Width));
}

void BitmapToPixmap(QImage& Bitmap, TKvPM& PM) {
  if (Bitmap.isNull()) {
    PM.clear();
    return;
  }
  // Converts the caller's own image, hence the non-const parameter. A Format_RGB32 pixel is one
  // 32-bit word like a grid element, so rows can be copied as bytes; the top byte comes along
  // unmasked.
  if (Bitmap.format() != QImage::Format_RGB32) Bitmap.convertTo(QImage::Format_RGB32);
  const int h = Bitmap.height(), w = Bitmap.width();
  SetPixmapSize(PM, h, w);
  const std::size_t bytes = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
  for (int r = 0; r < h; ++r) std::memcpy(PM[r].data(), Bitmap.constScanLine(r), bytes);
}

TKvPM BitmapToPixmap(QImage& Bitmap) {
  TKvPM pm;
  BitmapToPixmap(Bitmap, pm);
  return pm;
}

const QImage* PixmapToBitmap(const TKvPM& PM) {
  if (PM.empty() || PM[0].empty()) return nullptr;
  QImage& bitmap = ConversionBitmap();
  CopyPixmapToBitmap(PM, bitmap);
  return &bitmap;
}

void CopyPixmapToBitmap(const TKvPM& PM, QImage& Bitmap) {
  KV_ASSERT(!PM.empty(), "CopyPixmapToBitmap: pixmap without rows");
  const int h = PixmapHeight(PM), w = PixmapWidth(PM);
  KV_ASSERT(RowsHoldWidth(PM, PM[0].size()), "CopyPixmapToBitmap: row shorter than row 0");
  if (w == 0) {
    Bitmap = QImage();
    return;
  }
  if (Bitmap.format() != QImage::Format_RGB32 || Bitmap.width() != w || Bitmap.height() != h) {
    Bitmap = QImage(w, h, QImage::Format_RGB32);
    // QImage reports a failed allocation by being null, not by throwing, and a null image has no
    // lines to write to.
    if (Bitmap.isNull()) throw std::bad_alloc();
  }
  const std::size_t bytes = static_cast<std::size_t>(w) * sizeof(std::uint32_t);
  for (int r = 0; r < h; ++r) {
    auto* line = reinterpret_cast<std::uint32_t*>(Bitmap.scanLine(r));
    std::memcpy(line, PM[r].data(), bytes);
    // 0x00123456 becomes 0xFF123456 in the image; the grid keeps its value.
    for (int c = 0; c < w; ++c) line[c] |= kOpaque;
  }
}

TKvPM CopyPixmap(const TKvPM& PM) {
  // The copy takes the width of row 0: longer rows are cut, a shorter one raises the assertion,
  // and rows without columns give an empty grid.
  return CropPixmap(PM, 1, 1, PixmapWidth(PM), PixmapHeight(PM));
}

TKvPM CropPixmap(const TKvPM& PM, int Left, int Top, int Right, int Bottom) {
  const int w = PixmapWidth(PM), h = PixmapHeight(PM);
  // Bounds are 1-based and inclusive: Left 3 with Right 5 takes offsets 2 to 4. Left and Top are
  // pulled into the grid, so at width 10, Left 15 with Right 20 yields column 10.
  Left = std::min(std::max(Left, 1), w);
  Top = std::min(std::max(Top, 1), h);
  Right = std::min(Right, w);
  Bottom = std::min(Bottom, h);
  // After the clamping, Left or Top is below 1 only when the grid has no columns or no rows.
  if (Left < 1 || Top < 1 || Right < Left || Bottom < Top) return {};
  TKvPM result(static_cast<std::size_t>(Bottom - Top + 1));
  for (std::size_t k = 0; k < result.size(); ++k) {
    const auto& source = PM[static_cast<std::size_t>(Top - 1) + k];
    KV_ASSERT(source.size() >= static_cast<std::size_t>(Right), "CropPixmap: row shorter than row 0");
    result[k].assign(source.data() + (Left - 1), source.data() + Right);
  }
  return result;
}

bool SamePixmap(const TKvPM& A, const TKvPM& B) { return SamePixmapValue(A, B); }

TKvPM& InvertPixmap(TKvPM& PM) {
  ForEachPixel(PM, [](std::uint32_t p) { return p ^ kRGBMask; });
  return PM;
}

TKvPM& GreyscalePixmap(TKvPM& PM) {
  // The HSV round trip with saturation 0 gives every channel the value, that is the largest
  // channel byte / 255, and rounding 255 times it gives that byte back exactly.
  ForEachPixel(PM, [](std::uint32_t p) {
    const std::uint32_t m = std::max({p & 0xFFu, (p >> 8) & 0xFFu, (p >> 16) & 0xFFu});
    // The largest byte is at most 0xFF, so the product repeats it without carries: 0x204060 gives
    // 0x606060.
    return (p & ~kRGBMask) | (m * 0x010101u);
  });
  return PM;
}

TKvPM& InvertPixmapValue(TKvPM& PM) {
  ForEachPixelRemembering(PM, [](std::uint32_t p) {
    THSV hsv = RGBToHSV(PixelToRGB(p));
    hsv.V = 1.0 - hsv.V;
    return RGBToPixel(HSVToRGB(hsv));
  });
  return PM;
}

TKvPM& InvertPixmapLightness(TKvPM& PM) {
  ForEachPixelRemembering(PM, [](std::uint32_t p) {
    THSL hsl = RGBToHSL(PixelToRGB(p));
    // Fully saturated red has lightness 0.5 and stays as it is, whereas inverting its HSV value of
    // 1 gives black.
    hsl.L = 1.0 - hsl.L;
    return RGBToPixel(HSLToRGB(hsl));
  });
  return PM;
}

TKvPM& SwapPixmapBlackWhite(TKvPM& PM) {
  // Both tests look at the input pixel in a single pass; two successive replacements would turn
  // the swapped pixels back.
  ForEachPixel(PM, [](std::uint32_t p) -> std::uint32_t {
    if (SameRGB(p, kRGBMask)) return 0u;
    if (SameRGB(p, 0u)) return kRGBMask;
    return p;
  });
  return PM;
}

// Whole rows are copied in reverse order, so rows of unequal length need no check here.
TKvPM FlipPixmapV(const TKvPM& PM) { return TKvPM(PM.rbegin(), PM.rend()); }

TKvPM FlipPixmapH(const TKvPM& PM) {
  const std::size_t w = static_cast<std::size_t>(PixmapWidth(PM));
  KV_ASSERT(RowsHoldWidth(PM, w), "FlipPixmapH: row shorter than row 0");
  TKvPM result(PM.size(), std::vector<std::uint32_t>(w));
  for (std::size_t r = 0; r < PM.size(); ++r)
    std::reverse_copy(PM[r].begin(), PM[r].begin() + w, result[r].begin());
  return result;
}
