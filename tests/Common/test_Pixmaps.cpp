/*
 * Checks the operations on pixmaps, which are vectors of rows of 32-bit pixels with red, green and
 * blue in the low three bytes and a reserved byte on top. Colour operations change the pixmap in
 * place and return it, while flips and crops leave their argument alone and return a new one.
 * Conversions to and from QImage go through Format_RGB32 and set the top byte to 0xFF, so a round
 * trip keeps the colours but not the reserved byte. Flipping, cropping or copying rows of unequal
 * length to a bitmap throws EKvAssertion.
 */
#include "Pixmaps.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdint>
#include <functional>

#include "ColorModels.h"

namespace {

using Row = std::vector<std::uint32_t>;

// The stored 32 bits of a bitmap pixel (QImage::pixel adds 0xFF to the top byte itself).
std::uint32_t RawPixel(const QImage& image, int x, int y) {
  // The cast lets x count whole pixels instead of bytes, so the image must have a 32-bit format
  // and x and y must lie inside it.
  return reinterpret_cast<const std::uint32_t*>(image.constScanLine(y))[x];
}

// 4 x 4, pixel (r, c) = 0x00RRCC00 + 1 so that every pixel differs and none is black.
TKvPM Grid4() {
  TKvPM pm(4, Row(4));
  for (std::uint32_t r = 0; r < 4; ++r)
    for (std::uint32_t c = 0; c < 4; ++c) pm[r][c] = (r << 16) | (c << 8) | 1u;
  return pm;
}

TEST(Pixmaps, Size) {
  TKvPM pm;
  EXPECT_EQ(PixmapWidth(pm), 0);
  EXPECT_EQ(PixmapHeight(pm), 0);
  pm = {{1, 2, 3}, {4, 5, 6}};
  int h = -1, w = -1;
  // Height comes before width, here and in SetPixmapSize; the starting values of -1 would expose
  // an output left unwritten.
  GetPixmapSize(pm, h, w);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(w, 3);
  SetPixmapSize(pm, 3, 2);  // overlap kept, new pixels 0
  EXPECT_EQ(pm, (TKvPM{{1, 2}, {4, 5}, {0, 0}}));
  EXPECT_THROW(SetPixmapSize(pm, -1, 2), EKvAssertion);
}

// One operation with a pixel before and after it. The values include the reserved byte, because
// some operations keep it and others clear it.
struct PixelCase {
  const char* name;
  std::function<TKvPM&(TKvPM&)> op;
  std::uint32_t in, out;
};

TEST(Pixmaps, ColourOperationsPerPixel) {
  // Worked values: inverting 0x345678 gives 0xCBA987, and the largest of C8, 0A and 5A is C8. Grey
  // 0x40 has value 64/255, which becomes 191/255, or 0xBF. Red has lightness 0.5 and so maps to
  // itself. Dark blue 0x80 has lightness 0.251, which becomes 0.749 and at full saturation gives
  // 7F, 7F, FF.
  const PixelCase cases[] = {
      {"invert keeps the reserved byte", InvertPixmap, 0x12345678u, 0x12CBA987u},
      {"greyscale is the largest byte", GreyscalePixmap, 0x7FC80A5Au, 0x7FC8C8C8u},
      {"invert value of red", InvertPixmapValue, 0x00FF0000u, 0x00000000u},
      {"invert value of black", InvertPixmapValue, 0x00000000u, 0x00FFFFFFu},
      {"invert value clears byte 3", InvertPixmapValue, 0xAB000000u, 0x00FFFFFFu},
      {"invert value of grey", InvertPixmapValue, 0x00404040u, 0x00BFBFBFu},
      {"invert lightness of red", InvertPixmapLightness, 0x00FF0000u, 0x00FF0000u},
      {"invert lightness of dark blue", InvertPixmapLightness, 0xFF000080u, 0x007F7FFFu},
      {"swap: white with 0xFF reserved", SwapPixmapBlackWhite, 0xFFFFFFFFu, 0x00000000u},
      {"swap: black", SwapPixmapBlackWhite, 0x00000000u, 0x00FFFFFFu},
      {"swap: black with reserved byte", SwapPixmapBlackWhite, 0xAB000000u, 0x00FFFFFFu},
      {"swap: almost white", SwapPixmapBlackWhite, 0x00FEFFFFu, 0x00FEFFFFu},
  };
  for (const PixelCase& c : cases) {
    TKvPM pm{{c.in, c.in}, {c.in, c.in}};
    const std::uint32_t* storage = pm[1].data();
    TKvPM& result = c.op(pm);
    EXPECT_EQ(&result, &pm) << c.name;
    EXPECT_EQ(pm[1].data(), storage) << c.name;  // in place, no reallocation
    EXPECT_EQ(pm, (TKvPM{{c.out, c.out}, {c.out, c.out}})) << c.name << std::hex << " got "
                                                          << pm[0][0];
  }
}

// Each pixel gets its own result, also where colours change from pixel to pixel.
TEST(Pixmaps, ModelInversionsFollowEveryPixel) {
  // The row holds repeated colours, a return to an earlier one, and black both with and without a
  // reserved byte.
  const Row row{0x00FF0000u, 0x00FF0000u, 0x00000000u, 0x00FF0000u, 0xAB000000u,
                0x00000000u, 0x00336699u, 0x00336699u, 0x00FFFFFFu};
  TKvPM value{row, row}, lightness{row, row};
  InvertPixmapValue(value);
  InvertPixmapLightness(lightness);
  for (std::size_t r = 0; r < 2; ++r)
    for (std::size_t c = 0; c < row.size(); ++c) {
      THSV hsv = RGBToHSV(PixelToRGB(row[c]));
      hsv.V = 1 - hsv.V;
      EXPECT_EQ(value[r][c], RGBToPixel(HSVToRGB(hsv))) << c;
      THSL hsl = RGBToHSL(PixelToRGB(row[c]));
      hsl.L = 1 - hsl.L;
      EXPECT_EQ(lightness[r][c], RGBToPixel(HSLToRGB(hsl))) << c;
    }
}

// The greyscale shortcut gives what the HSV route (saturation 0) gives.
TEST(Pixmaps, GreyscaleMatchesTheHSVRoute) {
  TKvPM pm(1);
  for (std::uint32_t r = 0; r < 256; r += 5)
    for (std::uint32_t g = 0; g < 256; g += 3)
      for (std::uint32_t b = 0; b < 256; b += 7) pm[0].push_back((r << 16) | (g << 8) | b);
  // The copy must be taken first, because GreyscalePixmap overwrites pm.
  TKvPM expected = pm;
  for (std::uint32_t& p : expected[0]) {
    THSV hsv = RGBToHSV(PixelToRGB(p));
    // Without saturation all three channels equal V, which is the largest of the original
    // channels.
    hsv.S = 0;
    p = RGBToPixel(HSVToRGB(hsv));
  }
  EXPECT_TRUE(SamePixmap(GreyscalePixmap(pm), expected));
}

TEST(Pixmaps, Flips) {
  const TKvPM one{{1, 2, 3}};
  EXPECT_EQ(FlipPixmapV(one), one);
  EXPECT_EQ(FlipPixmapH(one), (TKvPM{{3, 2, 1}}));
  const TKvPM two{{1, 2}, {3, 4}, {5, 6}};
  EXPECT_EQ(FlipPixmapV(two), (TKvPM{{5, 6}, {3, 4}, {1, 2}}));
  EXPECT_EQ(FlipPixmapH(two), (TKvPM{{2, 1}, {4, 3}, {6, 5}}));
  EXPECT_TRUE(FlipPixmapH(TKvPM{}).empty());
  EXPECT_THROW(FlipPixmapH(TKvPM{{1, 2}, {3}}), EKvAssertion);
}

TEST(Pixmaps, Crop) {
  const TKvPM pm = Grid4();
  EXPECT_EQ(CropPixmap(pm, 0, 0, 9, 9), pm);
  EXPECT_EQ(CopyPixmap(pm), pm);
  // The arguments are left, top, right and bottom, counted from 1 and inclusive: 2, 2, 3, 3
  // selects indices 1 to 2 both ways. Bounds outside the pixmap are clamped, so 0, 0, 9, 9 above
  // takes everything.
  EXPECT_EQ(CropPixmap(pm, 2, 2, 3, 3), (TKvPM{{pm[1][1], pm[1][2]}, {pm[2][1], pm[2][2]}}));
  EXPECT_EQ(CropPixmap(pm, 4, 1, 4, 2), (TKvPM{{pm[0][3]}, {pm[1][3]}}));
  // Empty after clamping: no rows.
  EXPECT_TRUE(CropPixmap(pm, 3, 1, 2, 4).empty());
  // A right edge of 0 lies before the first column and selects nothing; it is not moved up to
  // column 1.
  EXPECT_TRUE(CropPixmap(pm, 1, 1, 0, 4).empty());
  EXPECT_TRUE(CropPixmap(pm, 1, 3, 4, -5).empty());
  EXPECT_TRUE(CopyPixmap(TKvPM{}).empty());
  EXPECT_TRUE(CopyPixmap(TKvPM{{}}).empty());
  EXPECT_THROW(CropPixmap(TKvPM{{1, 2}, {3}}, 1, 1, 2, 2), EKvAssertion);
}

TEST(Pixmaps, SamePixmap) {
  const TKvPM pm = Grid4();
  TKvPM other = pm;
  EXPECT_TRUE(SamePixmap(pm, other));
  other[2][3] |= 0x01000000u;  // reserved byte only
  EXPECT_FALSE(SamePixmap(pm, other));
  // The first crop has a row too few, the second a column too few, so each dimension is tested
  // alone.
  EXPECT_FALSE(SamePixmap(pm, CropPixmap(pm, 1, 1, 4, 3)));
  EXPECT_FALSE(SamePixmap(pm, CropPixmap(pm, 1, 1, 3, 4)));
  EXPECT_TRUE(SamePixmap(TKvPM{}, TKvPM{}));
}

TEST(Pixmaps, BitmapToPixmapConvertsToRGB32) {
  QImage bitmap(3, 2, QImage::Format_RGB888);  // another format: converted in place
  // A new QImage has uninitialised pixels, so all six are set before they are compared.
  bitmap.setPixel(0, 0, qRgb(0x10, 0x20, 0x30));
  bitmap.setPixel(2, 0, qRgb(0xFF, 0x00, 0x80));
  bitmap.setPixel(1, 1, qRgb(0x01, 0x02, 0x03));
  bitmap.setPixel(0, 1, qRgb(0, 0, 0));
  bitmap.setPixel(1, 0, qRgb(0, 0, 0));
  bitmap.setPixel(2, 1, qRgb(0, 0, 0));
  TKvPM pm{{7}};
  BitmapToPixmap(bitmap, pm);
  EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
  EXPECT_EQ(pm, (TKvPM{{0xFF102030u, 0xFF000000u, 0xFFFF0080u},
                       {0xFF000000u, 0xFF010203u, 0xFF000000u}}));
  QImage none;
  EXPECT_TRUE(BitmapToPixmap(none).empty());
}

TEST(Pixmaps, PixmapToBitmapIsOpaqueAndLeavesThePixmap) {
  const TKvPM pm{{0x00102030u, 0xAB405060u}, {0x00000000u, 0xFFFFFFFFu}, {1u, 2u}};
  // The pointer is borrowed and not deleted here. It is read again after the calls that return
  // null, but not after the next successful one.
  const QImage* bitmap = PixmapToBitmap(pm);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->format(), QImage::Format_RGB32);
  EXPECT_EQ(bitmap->width(), 2);
  EXPECT_EQ(bitmap->height(), 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(RawPixel(*bitmap, c, r), pm[r][c] | 0xFF000000u);
  EXPECT_EQ(pm[1][0], 0u);

  // An empty pixmap gives no bitmap and leaves the previous one as it was.
  EXPECT_EQ(PixmapToBitmap(TKvPM{}), nullptr);
  EXPECT_EQ(PixmapToBitmap(TKvPM{{}, {}}), nullptr);
  EXPECT_EQ(RawPixel(*bitmap, 1, 0), 0xFF405060u);

  // A copy taken by the caller is not changed by the next call.
  const QImage kept = *bitmap;
  const QImage* next = PixmapToBitmap(TKvPM{{5u, 6u}, {7u, 8u}, {9u, 10u}});
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(RawPixel(*next, 0, 0), 0xFF000005u);
  EXPECT_EQ(RawPixel(kept, 0, 0), 0xFF102030u);
}

// Drawn onto another surface, the bitmap gives the pixmap's colours and an opaque top
// byte, whatever the pixmap's reserved byte.
TEST(Pixmaps, BitmapDrawsOpaque) {
  const TKvPM pm{{0x00102030u, 0x00FFFFFFu}, {0x7F000000u, 0x00ABCDEFu}};
  QImage target(2, 2, QImage::Format_RGB32);
  target.fill(Qt::red);
  {
    // The inner block ends the painter before the target's pixels are read.
    QPainter painter(&target);
    painter.drawImage(0, 0, *PixmapToBitmap(pm));
  }
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c) EXPECT_EQ(RawPixel(target, c, r), pm[r][c] | 0xFF000000u);
}

TEST(Pixmaps, CopyPixmapToBitmap) {
  // Both size and format differ from the result, so the call has to replace them.
  QImage bitmap(7, 1, QImage::Format_ARGB32);
  const TKvPM pm = Grid4();
  CopyPixmapToBitmap(pm, bitmap);
  EXPECT_EQ(bitmap.format(), QImage::Format_RGB32);
  EXPECT_EQ(bitmap.size(), QSize(4, 4));
  TKvPM back;
  BitmapToPixmap(bitmap, back);
  TKvPM expected = pm;
  for (Row& row : expected)
    for (std::uint32_t& p : row) p |= 0xFF000000u;
  EXPECT_EQ(back, expected);
  // An empty pixmap throws here, whereas PixmapToBitmap answers it with a null pointer.
  EXPECT_THROW(CopyPixmapToBitmap(TKvPM{}, bitmap), EKvAssertion);
  EXPECT_THROW(CopyPixmapToBitmap(TKvPM{{1, 2}, {3}}, bitmap), EKvAssertion);
}

}  // namespace
