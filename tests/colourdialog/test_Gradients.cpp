// The fast gradients against the per-pixel conversions they stand for.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <limits>
#include <string>

#include "ColorModels.h"
#include "Gradients.h"

namespace {

// One row of the tables below. Fixed is the component that stays constant over the whole image;
// the other two vary with column and row.
struct TGradientCase {
  const char* Name;
  double Fixed;  // hue of the SV map, value of the HS map
  int Width, Height;
};

// The first pixel that differs from RGBToPixel(HSVToRGB(triple)) with 0xFF on top, or "".
std::string FirstDifference(const QImage& Image, bool SV, double Fixed) {
  const int w = Image.width(), h = Image.height();
  // An image without pixels skips both loops and yields "", so the empty cases only show that the
  // fill copes with them.
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j) {
      // The step is computed first and then multiplied, as j * (1.0 / w) can differ from j / w in
      // the last bit and the comparison is exact. Neither axis reaches its end: at width 97 the
      // last saturation is 96/97.
      const THSV t = SV ? THSV{Fixed, j * (1.0 / w), i * (1.0 / h)}
                        : THSV{j * (360.0 / w), i * (1.0 / h), Fixed};
      const QRgb want = RGBToPixel(HSVToRGB(t)) | 0xFF000000u;
      // Reads the stored word itself, because QImage::pixel() forces alpha to 0xFF for RGB32 and
      // would hide a wrong top byte.
      const QRgb got = reinterpret_cast<const QRgb*>(Image.constScanLine(i))[j];
      if (got != want) return "row " + std::to_string(i) + " column " + std::to_string(j);
    }
  return "";
}

class SVGradient : public ::testing::TestWithParam<TGradientCase> {};
class HSGradient : public ::testing::TestWithParam<TGradientCase> {};

TEST_P(SVGradient, IsExactlyThePerPixelConversion) {
  // The pixels start uninitialised, so the fill has to write each of them, top byte included.
  QImage image(GetParam().Width, GetParam().Height, QImage::Format_RGB32);
  FillSVGradient(image, GetParam().Fixed);
  EXPECT_EQ(FirstDifference(image, true, GetParam().Fixed), "");
}

TEST_P(HSGradient, IsExactlyThePerPixelConversion) {
  QImage image(GetParam().Width, GetParam().Height, QImage::Format_RGB32);
  FillHSGradient(image, GetParam().Fixed);
  EXPECT_EQ(FirstDifference(image, false, GetParam().Fixed), "");
}

// GoogleTest appends these names to the test names, so within a table they must be unique and free
// of spaces and punctuation.
auto Name = [](const auto& info) { return std::string(info.param.Name); };

// Hues on and just below a 60-degree boundary, outside 0 to 360, and not a number. The expected
// pixels come from HSVToRGB, so these rows demand agreement with it rather than particular
// colours.
INSTANTIATE_TEST_SUITE_P(
    Table, SVGradient,
    ::testing::Values(TGradientCase{"Red", 0, 97, 61}, TGradientCase{"JustBelow60", 59.999, 64, 33},
                      TGradientCase{"Sector1", 60, 31, 17}, TGradientCase{"Sector3", 200, 50, 40},
                      TGradientCase{"Sector5", 359.5, 40, 40},
                      TGradientCase{"Full360", 360, 20, 20}, TGradientCase{"Above360", 725, 20, 20},
                      TGradientCase{"Negative", -30, 20, 20},
                      TGradientCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 9, 9},
                      TGradientCase{"OnePixel", 120, 1, 1}, TGradientCase{"EmptyWidth", 120, 0, 5}),
    Name);

// Here Fixed is the value. Width 360 gives one degree of hue per column, width 7 a fractional step
// of about 51.4.
INSTANTIATE_TEST_SUITE_P(Table, HSGradient,
                         ::testing::Values(TGradientCase{"FullValue", 1, 360, 50},
                                           TGradientCase{"HalfValue", 0.5, 97, 61},
                                           TGradientCase{"Black", 0, 30, 30},
                                           TGradientCase{"OddWidth", 0.73, 7, 13},
                                           TGradientCase{"ValueOutOfRange", 3.5, 20, 10},
                                           TGradientCase{"EmptyHeight", 1, 5, 0}),
                         Name);

// Uses expected colours worked out without HSVToRGB, so a mistake shared by the conversion and the
// fill would show here. Value 0 in the top row and saturation 0 in the left column make the hue
// irrelevant.
TEST(SVGradient, TopRowIsBlackAndLeftColumnGreyForEveryHue) {
  for (double hue : {0.0, 45.0, 180.0, 300.0}) {
    QImage image(40, 31, QImage::Format_RGB32);
    FillSVGradient(image, hue);
    for (int j = 0; j < 40; ++j) EXPECT_EQ(image.pixel(j, 0), 0xFF000000u) << hue;
    const QRgb grey = 247;  // Round(255 * 30/31)
    EXPECT_EQ(image.pixel(0, 30), 0xFF000000u | grey << 16 | grey << 8 | grey) << hue;
  }
}

}  // namespace
