// The SV map: gradient, cross-hair, writers and mouse; what the two maps share is tested
// here once.
#include <gtest/gtest.h>

#include <QCursor>

#include "ControlTestSupport.h"
#include "SVColorMap.h"

namespace {

constexpr QRgb kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

class SVMap : public ::testing::Test {
 protected:
  void SetUp() override {
    map.resize(100, 50);
    ShowAndSettle(map);
  }
  std::vector<double> changes;  // Saturation at each OnChange
  TSVColorMap map;
};

TEST_F(SVMap, StartsAtHueZeroWithFullSaturationAndValue) {
  EXPECT_EQ(map.Hue(), 0);
  EXPECT_EQ(map.Saturation(), 1);
  EXPECT_EQ(map.Value(), 1);
  EXPECT_EQ(map.cursor().shape(), Qt::CrossCursor);
  // S = V = 1: both lines lie just outside (x = W, y = H), so the frame is the gradient.
  EXPECT_EQ(map.FrameImage(), map.GradientImage());
}

TEST_F(SVMap, CrossHairAtRoundedPointInBlackAboveHalfValue) {
  map.SetHSV(THSV{120, 0.25, 0.51});
  const QImage& frame = map.FrameImage();
  EXPECT_EQ(frame.pixel(25, 3), kBlack);   // column Round(100 * 0.25)
  EXPECT_EQ(frame.pixel(70, 26), kBlack);  // row Round(50 * 0.51) = 26 (25.5 to even)
  EXPECT_EQ(frame.pixel(70, 27), map.GradientImage().pixel(70, 27));
}

TEST_F(SVMap, CrossHairIsWhiteAtHalfValueExactly) {
  map.SetHSV(THSV{0, 0.5, 0.5});
  EXPECT_EQ(map.FrameImage().pixel(50, 0), kWhite);
  EXPECT_EQ(map.FrameImage().pixel(0, 25), kWhite);
  EXPECT_EQ(map.CrossHairColor(), QColor(Qt::white));
}

TEST_F(SVMap, WritersRebuildTheGradientOnlyForANewHue) {
  const qint64 gradient = map.GradientImage().cacheKey();
  map.SetSaturation(0.3);
  map.SetValue(0.7);
  EXPECT_EQ(map.GradientImage().cacheKey(), gradient);
  map.SetHue(200);
  EXPECT_NE(map.GradientImage().cacheKey(), gradient);
  EXPECT_EQ(map.GradientImage().pixel(99, 49) & 0xFFFFFF,
            RGBToPixel(HSVToRGB(THSV{200, 99 / 100.0, 49 / 50.0})));
}

TEST_F(SVMap, WritingTheStoredValueDrawsNothing) {
  map.SetHSV(THSV{30, 0.5, 0.5});
  Settle();
  TPaintCounter paints(map);
  const qint64 frame = map.FrameImage().cacheKey();
  map.SetHue(30);
  map.SetSaturation(0.5);
  map.SetValue(0.5);
  map.SetHSV(THSV{30, 0.5, 0.5});
  Settle();
  EXPECT_EQ(paints.Count, 0);
  EXPECT_EQ(map.FrameImage().cacheKey(), frame);
  map.SetValue(0.6);
  Settle();
  EXPECT_GE(paints.Count, 1);
}

TEST_F(SVMap, PressWithAnyButtonSetsThePointAndConfinesThePointer) {
  int changes = 0;
  map.OnChange = [&](QObject* sender) {
    EXPECT_EQ(sender, &map);
    ++changes;
  };
  Press(map, QPoint(20, 10), Qt::RightButton);
  EXPECT_EQ(map.Saturation(), 0.2);
  EXPECT_EQ(map.Value(), 0.2);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(map.Confinement().Active());
  EXPECT_EQ(map.Confinement().Area(), QRect(map.mapToGlobal(QPoint(0, 0)), QSize(100, 50)));
  // A drag needs the left button: a move with only the right one held changes nothing.
  SendMouse(map, QEvent::MouseMove, QPoint(60, 30), Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(map.Saturation(), 0.2);
  EXPECT_EQ(changes, 1);
  Release(map, QPoint(60, 30), Qt::RightButton);
  EXPECT_FALSE(map.Confinement().Active());
}

TEST_F(SVMap, DragClampsToTheRangesAndReportsEveryMove) {
  int changes = 0;
  map.OnChange = [&](QObject*) { ++changes; };
  Press(map, QPoint(99, 49));
  EXPECT_EQ(map.Saturation(), 0.99);  // the mouse reaches (W-1)/W and (H-1)/H at most
  EXPECT_EQ(map.Value(), 0.98);
  Drag(map, QPoint(250, -40));
  EXPECT_EQ(map.Saturation(), 1);
  EXPECT_EQ(map.Value(), 0);
  EXPECT_EQ(QCursor::pos(), map.mapToGlobal(QPoint(99, 0)));  // put back inside
  Drag(map, QPoint(260, -50));  // no change, still reported
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(map.FrameImage().pixel(30, 0), kWhite);  // the row y = 0 in white (value 0)
  Release(map, QPoint(260, -50));
}

TEST(SVMapSize, ZeroWidthOrHeightDrawsNothing) {
  TSVColorMap map;
  map.resize(0, 40);
  ShowAndSettle(map);
  EXPECT_TRUE(map.GradientImage().isNull());
  map.SetHue(100);
  Press(map, QPoint(0, 0));
  Drag(map, QPoint(5, 5));
  Release(map, QPoint(5, 5));
  map.resize(30, 0);
  Settle();
  EXPECT_TRUE(map.GradientImage().isNull());
  map.resize(30, 20);
  Settle();
  EXPECT_EQ(map.GradientImage().size(), QSize(30, 20));
}

}  // namespace
