/*
 * Checks the map that puts hue along its width and saturation down its height, while the held
 * value decides the gradient's brightness and the pen colour of the cross-hair.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "HSColorMap.h"

namespace {

TEST(HSMap, CrossHairAtHueAndSaturationInThePenOfTheLastValue) {
  THSColorMap map;
  map.resize(360, 40);
  ShowAndSettle(map);
  EXPECT_EQ(map.CrossHairColor(), QColor(Qt::black));  // at creation
  map.SetHue(90);
  map.SetSaturation(0.25);
  // At 360 by 40 pixels hue 90 falls in column 90 and saturation 0.25 in row 0.25 * 40 = 10. Each
  // pixel read here lies on only one of the two lines.
  EXPECT_EQ(map.FrameImage().pixel(90, 39), 0xFF000000u);
  EXPECT_EQ(map.FrameImage().pixel(0, 10), 0xFF000000u);
  const qint64 gradient = map.GradientImage().cacheKey();
  map.SetValue(0.5);  // the pen turns white and the gradient is rebuilt for the new value
  EXPECT_NE(map.GradientImage().cacheKey(), gradient);
  EXPECT_EQ(map.FrameImage().pixel(90, 0), 0xFFFFFFFFu);
  EXPECT_EQ(map.GradientImage().pixel(0, 0) & 0xFFFFFF, 0x808080u);  // grey of value 0.5
}

TEST(HSMap, MouseSelectsHueAndSaturationClamped) {
  THSColorMap map;
  map.resize(180, 50);
  ShowAndSettle(map);
  // Hue 45 * 360 / 180 = 90, saturation 10 / 50 = 0.2.
  Press(map, QPoint(45, 10));
  EXPECT_EQ(map.Hue(), 90);
  EXPECT_EQ(map.Saturation(), 0.2);
  Drag(map, QPoint(400, 80));
  EXPECT_EQ(map.Hue(), 360);
  EXPECT_EQ(map.Saturation(), 1);
  Release(map, QPoint(400, 80));
}

}  // namespace
