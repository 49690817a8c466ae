// The coordinate axes at [-1.5, 1.5]^2 on a 300 x 300 frame: world -1, 0, 1 at pixel 50,
// 150, 250 on both axes; labels in white, 10 points, in the default font face.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLocale>

#include "AxisLabel.h"
#include "ControlFixture.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

struct AxesTest : ::testing::Test {
  std::unique_ptr<TVisualizationControl2D> C = MakeControl(300, 300);
  void SetUp() override {
    C->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
    C->AddJob(MakeJob(diAxes), 0);
  }
  QSize Extent(const QString& Text) const {
    QFont Font;
    Font.setStyleStrategy(QFont::NoAntialias);
    Font.setPointSize(10);
    const QFontMetrics M(Font, const_cast<QImage*>(&C->Frame()));
    return QSize(M.horizontalAdvance(Text), M.height());
  }
  // White pixels in the box of the x-axis label of Text at tick pixel TX.
  int XLabelInk(const QString& Text, int TX) const {
    const QSize S = Extent(Text);
    const int L = TX - S.width() / 2, T = 150 + 4;
    int N = 0;
    for (int Y = T; Y < T + S.height(); ++Y)
      for (int X = L; X < L + S.width(); ++X)
        if (X != 150 && RGBAt(C->Frame(), X, Y) == kWhite) ++N;
    return N;
  }
  // The same for the y-axis label of Text at tick row TY.
  int YLabelInk(const QString& Text, int TY) const {
    const QSize S = Extent(Text);
    const int L = 150 - 6 - S.width(), T = TY - S.height() / 2;
    int N = 0;
    for (int Y = T; Y < T + S.height(); ++Y)
      for (int X = L; X < L + S.width(); ++X)
        if (Y != 150 && RGBAt(C->Frame(), X, Y) == kWhite) ++N;
    return N;
  }
};

}  // namespace

TEST_F(AxesTest, LinesAndTicks) {
  C->Redraw();
  const QImage& F = C->Frame();
  EXPECT_EQ(CountColour(F, kWhite, 0, 150, 299, 150), 300);  // x axis, across the frame
  EXPECT_EQ(CountColour(F, kWhite, 150, 0, 150, 299), 300);  // y axis
  for (int TX : {50, 250}) {  // ticks point up, 8 pixels with the axis pixel
    EXPECT_EQ(CountColour(F, kWhite, TX, 143, TX, 150), 8) << TX;
    EXPECT_EQ(RGBAt(F, TX, 142), 0u) << TX;
  }
  for (int TY : {50, 250}) {  // ticks point right
    EXPECT_EQ(CountColour(F, kWhite, 150, TY, 157, TY), 8) << TY;
    EXPECT_EQ(RGBAt(F, 158, TY), 0u) << TY;
  }
}

TEST_F(AxesTest, LabelsOnBothAxesButNoneAtTheOrigin) {
  C->Redraw();
  EXPECT_GT(XLabelInk("-1", 50), 5);
  EXPECT_GT(XLabelInk("1", 250), 5);
  EXPECT_EQ(XLabelInk("0", 150), 0);
  EXPECT_GT(YLabelInk("-1", 250), 5);
  EXPECT_GT(YLabelInk("1", 50), 5);
  EXPECT_EQ(YLabelInk("0", 150), 0);
}

TEST_F(AxesTest, HidingTheYAxisShowsTheOriginLabelOfTheXAxis) {
  C->YAxis.Visible = false;
  C->Redraw();
  EXPECT_GT(XLabelInk("0", 150), 5);
  EXPECT_EQ(CountColour(C->Frame(), kWhite, 150, 0, 150, 140), 0);
  C->YAxis.Visible = true;
  C->XAxis.Visible = false;  // the y axis is still drawn, now with its "0"
  C->Redraw();
  EXPECT_EQ(CountColour(C->Frame(), kWhite, 0, 150, 120, 150), 0);
  EXPECT_GT(YLabelInk("0", 150), 5);
}

TEST_F(AxesTest, BoundedAxisAndStyles) {
  C->XAxis.Bounded = true;
  C->XAxis.HalfLength = 0.5L;  // pixels 100 .. 200 (exclusive)
  C->XAxis.Color = 0x0000FF;
  C->XAxis.ShowTicks = false;
  C->XAxis.ShowLabels = false;
  C->YAxis.TickColor = 0x00FF00;
  C->YAxis.TickLength = 3;
  C->Redraw();
  const QImage& F = C->Frame();
  EXPECT_EQ(CountColour(F, 0xFF0000, 0, 150, 299, 150), 97);  // 100..199 less the y tick at 0
  EXPECT_EQ(RGBAt(F, 100, 150), 0xFF0000u);
  EXPECT_EQ(RGBAt(F, 200, 150), 0u);
  EXPECT_EQ(CountColour(F, 0x00FF00, 150, 50, 160, 50), 3);
}

TEST(AxisLabel, NumberPattern) {
  const QLocale English(QLocale::English, QLocale::UnitedStates);
  const QLocale German(QLocale::German, QLocale::Germany);
  struct Case {
    TKvR Value;
    const char* English;
    const char* German;
  } Cases[] = {
      {2, "2", "2"},
      {-0.5L, "-0.5", "-0,5"},
      {1.234L, "1.23", "1,23"},
      {0, "0", "0"},
      {-0.001L, "0", "0"},
      {1234567, "1234567", "1234567"},
      {0.999L, "1", "1"},
      {-1.5L, "-1.5", "-1,5"},
      // Rounded from the extended value: as a double this is 1.115 and rounds down.
      {1.115000000000000000009L, "1.12", "1,12"},
      {-1.115000000000000000009L, "-1.12", "-1,12"},
      {0.125L, "0.12", "0,12"},  // an exact tie goes to even
  };
  for (const Case& K : Cases) {
    EXPECT_EQ(AxisLabelText(K.Value, English).toStdString(), K.English);
    EXPECT_EQ(AxisLabelText(K.Value, German).toStdString(), K.German);
  }
}
