/*
 * Checks the conversions between RGB, HSV, HSL and the two packed 32-bit layouts. Tables of known
 * values fix each formula and its branches, then separate tests fix rounding, byte wrapping,
 * channel order and hue normalisation. The last test chains the conversions over the colour cube
 * and compares bytes, so it catches drift that the few table values would miss.
 */
#include "ColorModels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Takes the three actual values first, then the three expected ones. The comparison is exact, with
// no tolerance, so new table rows need inputs whose results come out exactly in double, such as
// halves and quarters.
void ExpectTriple(double a, double b, double c, double x, double y, double z) {
  EXPECT_EQ(a, x);
  EXPECT_EQ(b, y);
  EXPECT_EQ(c, z);
}

struct Case {
  double in[3];
  double out[3];
};

// For {1, 0, 1} red is the maximum and delta is 1, so the hue is 60 * (0 - 1) / 1 = -60, and a
// full turn is added to give 300. Black and grey have no delta to divide by and expect hue and
// saturation 0.
TEST(ColorModels, RGBToHSVKnownValues) {
  const Case cases[] = {
      {{1, 0.5, 0}, {30, 1, 1}},
      {{1, 0, 1}, {300, 1, 1}},  // R branch gives -60
      {{0, 0, 0}, {0, 0, 0}},
      {{1, 1, 0}, {60, 1, 1}},   // R and G share the maximum: R wins
      {{0, 1, 1}, {180, 1, 1}},  // G and B share the maximum: G wins
      {{0.5, 0.5, 0.5}, {0, 0, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in[0] << ", " << c.in[1] << ", " << c.in[2]);
    const THSV r = RGBToHSV(MakeRGB(c.in[0], c.in[1], c.in[2]));
    ExpectTriple(r.H, r.S, r.V, c.out[0], c.out[1], c.out[2]);
  }
}

// First row: the maximum is blue 0.75 and the minimum 0.25, so delta is 0.5 and the sum 1.
// Lightness is 1 / 2, saturation 0.5 / 1, and hue 60 * (4 + (0.25 - 0.5) / 0.5) = 210.
TEST(ColorModels, RGBToHSLKnownValues) {
  const Case cases[] = {
      {{0.25, 0.5, 0.75}, {210, 0.5, 0.5}},
      {{1, 1, 1}, {0, 0, 1}},
      {{1, 0, 0}, {0, 1, 0.5}},
      {{1, 0.5, 0.5}, {0, 1, 0.75}},  // lightness above 1/2: S = delta / (2 - sum)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in[0] << ", " << c.in[1] << ", " << c.in[2]);
    const THSL r = RGBToHSL(MakeRGB(c.in[0], c.in[1], c.in[2]));
    ExpectTriple(r.H, r.S, r.L, c.out[0], c.out[1], c.out[2]);
  }
}

// First row: 210 / 60 = 3.5 is sector 3 with fraction 0.5. Red is 1 - 0.5 = 0.5, green 1 - 0.5 *
// 0.5 = 0.75, and blue keeps the value 1. Hues that are not finite must still give a colour, here
// that of hue 0.
TEST(ColorModels, HSVToRGBKnownValues) {
  const Case cases[] = {
      {{210, 0.5, 1}, {0.5, 0.75, 1}},
      {{360, 1, 1}, {1, 0, 0}},
      {{0, 1, 1}, {1, 0, 0}},
      {{60, 1, 1}, {1, 1, 0}},
      {{180, 1, 0.5}, {0, 0.5, 0.5}},
      {{300, 1, 1}, {1, 0, 1}},
      {{90, 0, 0.25}, {0.25, 0.25, 0.25}},
      {{-150, 0.5, 1}, {0.5, 0.75, 1}},  // a negative hue is normalised first
      {{std::numeric_limits<double>::quiet_NaN(), 1, 1}, {1, 0, 0}},  // counts as 0
      {{std::numeric_limits<double>::infinity(), 1, 1}, {1, 0, 0}},
      {{1e300, 1, 1}, {1, 0, 0}},  // huge: sector 1e300/60 mod 6, fraction 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in[0] << ", " << c.in[1] << ", " << c.in[2]);
    const TRGB r = HSVToRGB(MakeHSV(c.in[0], c.in[1], c.in[2]));
    ExpectTriple(r.R, r.G, r.B, c.out[0], c.out[1], c.out[2]);
  }
}

TEST(ColorModels, HSLToRGBKnownValues) {
  const Case cases[] = {
      {{0, 1, 0.5}, {1, 0, 0}},
      {{120, 1, 0.25}, {0, 0.5, 0}},
      {{240, 1, 0.5}, {0, 0, 1}},
      {{0, 0, 0.75}, {0.75, 0.75, 0.75}},
      {{360, 1, 0.5}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in[0] << ", " << c.in[1] << ", " << c.in[2]);
    const TRGB r = HSLToRGB(THSL{c.in[0], c.in[1], c.in[2]});
    ExpectTriple(r.R, r.G, r.B, c.out[0], c.out[1], c.out[2]);
  }
}

// The halves tell the rounding modes apart: 126.5 goes down to 126 (0x7E), 127.5 up to 128 (0x80),
// 0.5 to 0 and 2.5 to 2. Rounding halves up would give 0x7F, 0x01 and 0x03 instead.
TEST(ColorModels, RoundingIsToNearestEven) {
  EXPECT_EQ(HSVToColor(MakeHSV(0, 0, 0.5)), 0x808080u);  // 127.5 -> 128
  // 255 * (n + 0.5) / 255 is exactly n + 0.5 for these n.
  EXPECT_EQ(RGBToPixel(MakeRGB(126.5 / 255, 127.5 / 255, 0.5 / 255)), 0x007E8000u);
  EXPECT_EQ(HSVToColor(MakeHSV(0, 1, 2.5 / 255)), 0x000002u);
}

// Channels outside 0..1 are not clamped: 280 - 256 = 24 is 0x18, and -1 becomes 0xFF.
TEST(ColorModels, ChannelBytesWrapToLowEightBits) {
  EXPECT_EQ(RGBToPixel(MakeRGB(280.0 / 255, -1.0 / 255, 1)), 0x0018FFFFu);
  EXPECT_EQ(HSVToColor(MakeHSV(0, 0, 2)), 0xFEFEFEu);  // 510 -> 0xFE
}

// A TColor has red in its low byte and a pixel has blue there, so converting swaps the outer two
// channels and leaves green in place.
TEST(ColorModels, ColorAndPixelLayouts) {
  const TColor c = 0x00336699;  // red 0x99, green 0x66, blue 0x33
  EXPECT_EQ(ColorToPixel(c), 0x00996633u);
  EXPECT_EQ(ColorToPixel(0xAB000000u | c), 0x00996633u);  // top byte ignored
  const TRGB rgb = ColorToRGBRec(c);
  ExpectTriple(rgb.R, rgb.G, rgb.B, 0x99 / 255.0, 0x66 / 255.0, 0x33 / 255.0);
  const TRGB fromPixel = PixelToRGB(0x7F996633u);
  ExpectTriple(fromPixel.R, fromPixel.G, fromPixel.B, 0x99 / 255.0, 0x66 / 255.0, 0x33 / 255.0);
  EXPECT_EQ(RGBToPixel(rgb), 0x00996633u);
  EXPECT_EQ(HSVToColor(RGBToHSV(rgb)), c);
}

// Both 0 and 360 are possible results: 720 comes down to 360, while -360 comes up to 0. For -2^70
// the remainder is -304, and one turn more gives 56.
TEST(ColorModels, NormalizeHue) {
  const double cases[][2] = {
      {-30, 330}, {720, 360}, {360, 360}, {-360, 0}, {0, 0},      {359.5, 359.5},
      {-720, 0},  {1080.25, 0.25}, {-1e-20, 360},  // the last addition rounds
      // 2^70 = 304 (mod 360); a loop of single turns would never leave 2^70.
      {std::ldexp(1.0, 70), 304}, {-std::ldexp(1.0, 70), 56},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeHue(c[0]), c[1]) << c[0];
  EXPECT_TRUE(std::isnan(NormalizeHue(std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(NormalizeHue(-std::numeric_limits<double>::infinity())));
  EXPECT_TRUE(std::isnan(NormalizeHue(std::numeric_limits<double>::quiet_NaN())));
}

// SameRGB leaves the top byte out of the comparison, SamePixel compares all 32 bits.
TEST(ColorModels, PixelComparisons) {
  EXPECT_TRUE(SameRGB(0x00123456u, 0xFF123456u));
  EXPECT_FALSE(SameRGB(0x00123456u, 0x00123457u));
  EXPECT_FALSE(SamePixel(0x00123456u, 0xFF123456u));
  EXPECT_TRUE(SamePixel(0xFF123456u, 0xFF123456u));
}

// Every 8-bit colour survives RGB -> HSV -> RGB and RGB -> HSL -> RGB as bytes. The
// sanitizer build checks a lattice that still contains 0 and 255 on every channel.
TEST(ColorModels, EveryColourSurvivesRoundTrips) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The step must divide 255 for the last value to be reached: 51 * 5 = 255. It leaves 52 values a
  // channel, 140,608 colours instead of 16,777,216.
  constexpr std::uint32_t kStep = 5;
#else
  constexpr std::uint32_t kStep = 1;
#endif
  long hsvFailures = 0, hslFailures = 0;
  for (std::uint32_t r = 0; r < 256; r += kStep)
    for (std::uint32_t g = 0; g < 256; g += kStep)
      for (std::uint32_t b = 0; b < 256; b += kStep) {
        const std::uint32_t pixel = (r << 16) | (g << 8) | b;
        const TRGB rgb = PixelToRGB(pixel);
        // The counter is raised only after a mismatch, so it counts every failing colour while
        // just the first is printed. With the operands swapped it would count good colours too.
        if (RGBToPixel(HSVToRGB(RGBToHSV(rgb))) != pixel && hsvFailures++ == 0)
          ADD_FAILURE() << "HSV round trip of " << std::hex << pixel;
        if (RGBToPixel(HSLToRGB(RGBToHSL(rgb))) != pixel && hslFailures++ == 0)
          ADD_FAILURE() << "HSL round trip of " << std::hex << pixel;
      }
  EXPECT_EQ(hsvFailures, 0);
  EXPECT_EQ(hslFailures, 0);
}

}  // namespace
