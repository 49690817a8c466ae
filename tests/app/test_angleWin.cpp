#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "HenonMap.h"
#include "angleWin.h"

namespace {

// Stands for the main window: records the calls and sets the angle as it does.
class TRecordingTarget : public IAngleTarget {
 public:
  void PreviewAngle(double Value) override {
    SetAngle(Value);
    Previews.push_back(Value);
  }
  void CommitAngle(double Value) override {
    SetAngle(Value);
    Commits.push_back(Value);
  }
  std::vector<double> Previews, Commits;
};

class AngleWindow : public ::testing::Test {
 protected:
  void SetUp() override { SetAngle(std::numbers::pi / 2); }
  void TearDown() override { SetAngle(std::numbers::pi / 2); }
  TRecordingTarget target;
  TfrmAngle window{nullptr, &target};
};

TEST_F(AngleWindow, IsAHiddenToolWindowWithADegreeSlider) {
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.windowFlags() & Qt::Tool);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Angle"));
  EXPECT_EQ(window.size(), QSize(461, 40));
  EXPECT_EQ(window.TrackBar1->minimum(), 0);
  EXPECT_EQ(window.TrackBar1->maximum(), 180);
  EXPECT_EQ(window.TrackBar1->tickInterval(), 5);
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("0"));
  EXPECT_EQ(window.ApplyAngle.interval(), 1000);
  EXPECT_FALSE(window.ApplyAngle.isActive());
}

TEST_F(AngleWindow, SliderAndPanelFillTheWindowAtTheDesignSize) {
  window.show();
  EXPECT_EQ(window.TrackBar1->geometry(), QRect(0, 0, 416, 40));
  EXPECT_EQ(window.Panel1->geometry(), QRect(416, 0, 45, 40));
}

// The tip with the position lies above the thumb, centred on it, while the thumb is dragged.
TEST_F(AngleWindow, PositionTipStaysAboveTheThumbWhileDragging) {
  window.move(200, 300);
  window.show();
  QSlider& slider = *window.TrackBar1;
  auto* tip = window.findChild<QLabel*>(QStringLiteral("PositionTip"));
  ASSERT_NE(tip, nullptr);
  EXPECT_FALSE(tip->isVisible());
  slider.setSliderDown(true);
  for (int position : {0, 100, 180}) {
    slider.setSliderPosition(position);  // as a drag does: sliderMoved
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    option.tickPosition = slider.tickPosition();
    option.tickInterval = slider.tickInterval();
    option.sliderPosition = option.sliderValue = position;
    const QRect handle = slider.style()->subControlRect(QStyle::CC_Slider, &option,
                                                        QStyle::SC_SliderHandle, &slider);
    const QRect thumb(slider.mapToGlobal(handle.topLeft()), handle.size());
    ASSERT_TRUE(tip->isVisible()) << position;
    EXPECT_EQ(tip->text(), QString::number(position));
    const QRect placed = tip->frameGeometry();
    EXPECT_LT(placed.bottom(), thumb.top()) << position;
    EXPECT_LE(placed.top(), thumb.top() - 24) << position;
    EXPECT_LE(std::abs(placed.center().x() - thumb.center().x()), 1) << position;
  }
  slider.setSliderDown(false);
  EXPECT_FALSE(tip->isVisible());
  window.ApplyAngle.stop();
}

// Showing the selector shows the nearest degree and changes nothing; the angle changes when the
// user moves the slider.
TEST_F(AngleWindow, FirstShowAtTheStartUpAngleShowsTheSliderAt90AndKeepsTheAngle) {
  window.show();
  EXPECT_EQ(window.TrackBar1->value(), 90);
  EXPECT_TRUE(target.Previews.empty());
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("90\u00B0"));
  EXPECT_FALSE(window.ApplyAngle.isActive());

  window.TrackBar1->setValue(91);
  ASSERT_EQ(target.Previews.size(), 1u);
  EXPECT_EQ(target.Previews[0], TfrmAngle::DegreesToAngle(91));
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("91\u00B0"));
  EXPECT_TRUE(window.ApplyAngle.isActive());
  window.ApplyAngleTimer();
  EXPECT_FALSE(window.ApplyAngle.isActive());
  ASSERT_EQ(target.Commits.size(), 1u);
  EXPECT_EQ(target.Commits[0], TfrmAngle::DegreesToAngle(91));

  // Shown again: the slider stays and nothing starts.
  window.hide();
  window.show();
  EXPECT_EQ(target.Previews.size(), 1u);
  EXPECT_FALSE(window.ApplyAngle.isActive());
}

// A typed angle of 1 rad stays 1 rad while the selector is open (57° would be 0.9948…).
TEST_F(AngleWindow, ATypedAngleIsNotReplacedByWholeDegrees) {
  window.show();
  SetAngle(1.0);
  window.FormShow();
  EXPECT_EQ(GetAngle(), 1.0);
  EXPECT_EQ(window.TrackBar1->value(), 57);
  EXPECT_TRUE(target.Previews.empty());
  EXPECT_FALSE(window.ApplyAngle.isActive());
}

struct TShowCase {
  const char* Name;
  double Angle;
  int Position;
  const char* Panel;
};

class AngleWindowShow : public AngleWindow, public ::testing::WithParamInterface<TShowCase> {};

TEST_P(AngleWindowShow, PutsTheSliderOnTheNearestWholeDegreeInRange) {
  const TShowCase& c = GetParam();
  window.TrackBar1->setValue(45);
  target.Previews.clear();
  SetAngle(c.Angle);
  window.FormShow();
  EXPECT_EQ(window.TrackBar1->value(), c.Position);
  // The panel tells the angle's own nearest degree, the slider the nearest in its range.
  if (c.Panel) {
    EXPECT_EQ(window.Panel1->text(), QString::fromUtf8(c.Panel));
  }
  EXPECT_TRUE(target.Previews.empty());
  EXPECT_EQ(GetAngle(), c.Angle);
}

INSTANTIATE_TEST_SUITE_P(Angles, AngleWindowShow,
                         ::testing::Values(TShowCase{"Rad0_4Is23Degrees", 0.4, 23, "23\u00B0"},
                                           TShowCase{"Rad4ClampsTo180", 4.0, 180, "229\u00B0"},
                                           TShowCase{"NegativeClampsTo0", -0.5, 0, "-29\u00B0"},
                                           TShowCase{"Rad1Is57Degrees", 1.0, 57, "57\u00B0"},
                                           TShowCase{"HugeClampsTo180", 1e300, 180, nullptr},
                                           TShowCase{"HugeNegativeClampsTo0", -1e300, 0, nullptr}),
                         [](const ::testing::TestParamInfo<TShowCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST_F(AngleWindow, AnAngleBeyondTheRangeWithTheSliderAtItsEndKeepsTheAngle) {
  window.TrackBar1->setValue(180);
  target.Previews.clear();
  SetAngle(4.0);
  window.FormShow();
  EXPECT_TRUE(target.Previews.empty());
  EXPECT_EQ(GetAngle(), 4.0);
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("229\u00B0"));
  SetAngle(-0.001);  // rounds to -0 degrees: shown as 0
  window.FormShow();
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("0\u00B0"));
}

TEST_F(AngleWindow, DegreesConvertInExtendedPrecision) {
  EXPECT_EQ(TfrmAngle::DegreesToAngle(90), std::numbers::pi / 2);
  // 57·π/180 = 0.99483767363676785884…: the nearest double is 0.99483767363676789 (…80e), not
  // its lower neighbour 0.99483767363676778 (…80d).
  EXPECT_EQ(TfrmAngle::DegreesToAngle(57), 0x1.fd5b5d123280ep-1);
  EXPECT_EQ(TfrmAngle::DegreesToAngle(180), std::numbers::pi);
  EXPECT_EQ(TfrmAngle::DegreesToAngle(0), 0.0);
  EXPECT_EQ(TfrmAngle::AngleToWholeDegrees(0.4), 23.0L);
  EXPECT_EQ(TfrmAngle::AngleToWholeDegrees(std::numbers::pi / 2), 90.0L);
}

TEST_F(AngleWindow, TenSliderMovesPreviewTenTimesAndCommitOnceWithTheLastPosition) {
  for (int p = 10; p < 20; ++p) window.TrackBar1->setValue(p);
  EXPECT_EQ(target.Previews.size(), 10u);
  EXPECT_EQ(target.Previews.back(), TfrmAngle::DegreesToAngle(19));
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("19\u00B0"));
  EXPECT_TRUE(window.ApplyAngle.isActive());
  window.ApplyAngleTimer();
  ASSERT_EQ(target.Commits.size(), 1u);
  EXPECT_EQ(target.Commits[0], TfrmAngle::DegreesToAngle(19));
  // Setting the position it already has, or one outside the range that clamps to it, does nothing.
  window.TrackBar1->setValue(19);
  window.TrackBar1->setValue(180);
  window.TrackBar1->setValue(500);
  EXPECT_EQ(target.Previews.size(), 11u);
}

}  // namespace

namespace {

// Shift with the arrow keys or the wheel steps a hundredth of a degree, across whole degrees,
// previewed and committed as the slider's moves are; a move of the slider is whole degrees again.
TEST_F(AngleWindow, ShiftStepsAHundredthOfADegree) {
  window.show();
  window.TrackBar1->setFocus();
  QTest::keyClick(window.TrackBar1, Qt::Key_Right, Qt::ShiftModifier);
  ASSERT_EQ(target.Previews.size(), 1u);
  EXPECT_EQ(target.Previews[0], TfrmAngle::HundredthsToAngle(9001));
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("90.01\u00B0"));
  EXPECT_EQ(window.TrackBar1->value(), 90);
  for (int k = 0; k < 3; ++k) QTest::keyClick(window.TrackBar1, Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(window.TrackBar1->value(), 89);
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("89.98\u00B0"));
  QWheelEvent wheel(QPointF(10, 10), window.TrackBar1->mapToGlobal(QPointF(10, 10)), QPoint(),
                    QPoint(0, 240), Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(window.TrackBar1, &wheel);
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("90\u00B0"));  // a whole degree
  EXPECT_EQ(target.Previews.back(), TfrmAngle::HundredthsToAngle(9000));
  QTest::keyClick(window.TrackBar1, Qt::Key_Right, Qt::ShiftModifier);
  window.ApplyAngleTimer();
  ASSERT_EQ(target.Commits.size(), 1u);
  EXPECT_EQ(target.Commits[0], TfrmAngle::HundredthsToAngle(9001));
  EXPECT_NEAR(target.Commits[0], 90.01 * std::numbers::pi / 180, 1e-15);

  // The plain keys move the slider by whole degrees, as before.
  QTest::keyClick(window.TrackBar1, Qt::Key_Right);
  EXPECT_EQ(window.TrackBar1->value(), 91);
  EXPECT_EQ(target.Previews.back(), TfrmAngle::DegreesToAngle(91));
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("91\u00B0"));
  EXPECT_EQ(window.Fine(), 0);
}

}  // namespace
