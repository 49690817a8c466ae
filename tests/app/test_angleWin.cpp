#include <gtest/gtest.h>

#include <QLabel>
#include <QSlider>
#include <cmath>
#include <numbers>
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
  EXPECT_EQ(window.Panel1->width(), 45);
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("0"));
  EXPECT_EQ(window.ApplyAngle.interval(), 1000);
  EXPECT_FALSE(window.ApplyAngle.isActive());
}

TEST_F(AngleWindow, FirstShowAtTheStartUpAngleMovesTheSliderTo90AndPreviews) {
  window.show();
  EXPECT_EQ(window.TrackBar1->value(), 90);
  ASSERT_EQ(target.Previews.size(), 1u);
  EXPECT_EQ(target.Previews[0], std::numbers::pi / 2);  // 90° is the same double as π/2
  EXPECT_EQ(window.Panel1->text(), QStringLiteral("90\u00B0"));
  EXPECT_TRUE(window.ApplyAngle.isActive());
  EXPECT_TRUE(target.Commits.empty());

  window.ApplyAngleTimer();
  EXPECT_FALSE(window.ApplyAngle.isActive());
  ASSERT_EQ(target.Commits.size(), 1u);
  EXPECT_EQ(target.Commits[0], std::numbers::pi / 2);

  // Shown again without an angle change: the slider stays and nothing starts.
  window.hide();
  window.show();
  EXPECT_EQ(target.Previews.size(), 1u);
  EXPECT_FALSE(window.ApplyAngle.isActive());
}

struct TShowCase {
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
  EXPECT_EQ(window.Panel1->text(), QString::fromUtf8(c.Panel));
  ASSERT_EQ(target.Previews.size(), 1u);
  EXPECT_EQ(GetAngle(), TfrmAngle::DegreesToAngle(c.Position));
}

INSTANTIATE_TEST_SUITE_P(Angles, AngleWindowShow,
                         ::testing::Values(TShowCase{0.4, 23, "23\u00B0"}, TShowCase{4.0, 180, "180\u00B0"},
                                           TShowCase{-0.5, 0, "0\u00B0"}, TShowCase{1.0, 57, "57\u00B0"},
                                           TShowCase{1e300, 180, "180\u00B0"}, TShowCase{-1e300, 0, "0\u00B0"}));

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
