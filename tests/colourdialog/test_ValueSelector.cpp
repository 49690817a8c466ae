/*
 * Covers what is particular to the value and saturation strips. Each varies its own coordinate
 * from 0 at the left edge towards 1 at the right and marks the held one; value alone decides
 * whether the marker is black or white.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "SaturationSelector.h"
#include "ValueSelector.h"

namespace {

QRgb Column(const QImage& Image, int X) { return Image.pixel(X, 0); }

TEST(ValueStrip, MarkerIsWhiteUpToHalfValueAndBlackAbove) {
  TValueSelector strip;
  strip.resize(100, 10);
  ShowAndSettle(strip);
  EXPECT_EQ(strip.MarkerColor(), QColor(Qt::white));  // Value 0 at creation
  strip.SetValue(0.5);
  // Column 0.5 * 100 = 50. Half value still gets white, as black begins strictly above 0.5.
  EXPECT_EQ(Column(strip.SurfaceImage(), 50), 0xFFFFFFFFu);
  strip.SetValue(0.51);
  EXPECT_EQ(strip.MarkerColor(), QColor(Qt::black));
  EXPECT_EQ(Column(strip.SurfaceImage(), 51), 0xFF000000u);
  strip.SetHSV(THSV{0, 1, 0.2});
  EXPECT_EQ(strip.MarkerColor(), QColor(Qt::white));
  EXPECT_EQ(Column(strip.SurfaceImage(), 20), 0xFFFFFFFFu);
}

TEST(SaturationStrip, VariesSaturationForTheHeldHueAndValue) {
  TSaturationSelector strip;
  // Four columns make each step 0.25, so saturation 0, 0.5 and 0.75 fall exactly on columns 0, 2
  // and 3, and a press in column 1 selects 0.25.
  strip.resize(4, 10);
  strip.SetHSV(THSV{240, 0.75, 1});
  ShowAndSettle(strip);
  EXPECT_EQ(Column(strip.SurfaceImage(), 0), 0xFFFFFFFFu);  // S 0: white
  EXPECT_EQ(Column(strip.SurfaceImage(), 3), 0xFF000000u);  // marker at Round(0.75 * 4)
  EXPECT_EQ(Column(strip.SurfaceImage(), 2), 0xFF8080FFu);  // S 0.5 of blue
  Press(strip, QPoint(1, 3));
  EXPECT_EQ(strip.Saturation(), 0.25);
  Release(strip, QPoint(1, 3));
}

}  // namespace
