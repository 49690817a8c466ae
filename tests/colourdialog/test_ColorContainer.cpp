/*
 * Paints a colour swatch into an image and compares single pixels with known colours, in its plain
 * style and in the one with border and hex code. A blinking label is first ticked by hand, then
 * left to its own timer. The last tests pin the rounding of a centred child widget and the restart
 * of a timer. Each test builds its own widgets, so their order does not matter.
 */
#include <gtest/gtest.h>

#include "BlinkLabel.h"
#include "ColorContainer.h"
#include "ControlHelpers.h"
#include "ControlTestSupport.h"
#include "Timers.h"

namespace {

TEST(ColorContainer, SimpleStyleFillsTheControlWithTheColour) {
  TColorContainer swatch;
  EXPECT_EQ(swatch.Color(), 0u);
  EXPECT_EQ(swatch.Style(), ccsSimple);
  EXPECT_EQ(swatch.BorderColor(), 5362943u);
  swatch.resize(30, 20);
  swatch.SetColor(0x00336699);  // red 0x99, green 0x66, blue 0x33
  const QImage image = swatch.grab().toImage();
  // QImage puts red in the highest colour byte while SetColor takes it in the lowest, so 0x336699
  // reads back as 0x996633. The mask drops alpha.
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0x996633u);
  EXPECT_EQ(image.pixel(29, 19) & 0xFFFFFF, 0x996633u);
}

TEST(ColorContainer, NormalStyleOnADarkFormWritesTheHexCodeInWhite) {
  QWidget form;
  QPalette palette = form.palette();
  palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x40));
  form.setPalette(palette);
  auto* swatch = new TColorContainer(&form);
  swatch->setGeometry(0, 0, 120, 40);
  swatch->SetStyle(ccsNormal);
  swatch->SetColor(0x0000FF00);
  const QImage image = swatch->grab().toImage();
  // The default border colour 5362943 is 0x51D4FF with red lowest, hence 0xFFD451 as a pixel.
  EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0xFFD451u);    // border
  EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0x202040u);    // form colour
  EXPECT_EQ(image.pixel(88, 12) & 0xFFFFFF, 0x00FF00u);  // swatch (88..103) x (12..27)
  EXPECT_EQ(image.pixel(103, 27) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(image.pixel(104, 27) & 0xFFFFFF, 0x202040u);
  int white = 0;  // the text "00FF00" between x = 16 and the swatch
  for (int y = 0; y < 40; ++y)
    for (int x = 16; x < 80; ++x) white += (image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
  EXPECT_GT(white, 10);
}

TEST(BlinkLabel, EachTickTogglesVisibilityAndStoppingKeepsIt) {
  TBlinkLabel label;
  EXPECT_FALSE(label.Blink());
  EXPECT_EQ(label.Interval(), 1000);
  label.show();
  label.SetBlink(true);
  EXPECT_TRUE(label.Blink());
  // Ticks are called directly; no event loop runs in between, so the 1000 ms timer cannot add one
  // of its own.
  label.BlinkTimerTimer();
  EXPECT_TRUE(label.isHidden());
  label.BlinkTimerTimer();
  EXPECT_FALSE(label.isHidden());
  label.BlinkTimerTimer();
  label.SetBlink(false);
  EXPECT_TRUE(label.isHidden());  // may stay hidden
  label.SetInterval(100);
  label.SetBlink(true);
  EXPECT_TRUE(WaitUntil([&] { return !label.isHidden(); }, std::chrono::seconds(5)));
}

TEST(CenterInParent, TruncatesTowardZero) {
  QWidget parent;
  parent.resize(200, 100);
  QWidget child(&parent);
  child.resize(101, 21);
  CenterInParent(child);
  EXPECT_EQ(child.pos(), QPoint(49, 39));
  child.resize(301, 103);
  CenterInParent(child);
  // (200 - 301) / 2 is -50.5 and (100 - 103) / 2 is -1.5; rounding down would give -51 and -2.
  EXPECT_EQ(child.pos(), QPoint(-50, -1));
}

TEST(RestartTimer, StartsTheIntervalAgainFromNow) {
  QTimer timer;
  timer.setInterval(200);
  RestartTimer(timer);
  EXPECT_TRUE(timer.isActive());
  // Leaves 50 ms of slack for a slow run.
  EXPECT_GT(timer.remainingTime(), 150);
}

}  // namespace
