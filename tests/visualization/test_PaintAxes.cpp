// The coordinate axes at [-1.5, 1.5]^2 on a 300 x 300 frame: world -1, 0, 1 at pixel 50,
// 150, 250 on both axes; labels in white, 10 points, in the default font face.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLocale>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "AxisLabel.h"
#include "ControlFixture.h"
#include "FrameCanvas.h"
#include "PlotPainter.h"

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

struct AxesTest : ::testing::Test {
  std::unique_ptr<TVisualizationControl2D> FControl = MakeControl(300, 300);
  void SetUp() override {
    FControl->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
    FControl->AddJob(MakeJob(diAxes), 0);
  }
  QSize Extent(const QString& Text) const {
    QFont Font;
    Font.setStyleStrategy(QFont::NoAntialias);
    Font.setPointSize(10);
    const QFontMetrics M(Font, const_cast<QImage*>(&FControl->Frame()));
    return QSize(M.horizontalAdvance(Text), M.height());
  }
  // White pixels in the box of the x-axis label of Text at tick pixel TX.
  int XLabelInk(const QString& Text, int TX) const {
    const QSize S = Extent(Text);
    const int L = TX - S.width() / 2, T = 150 + 4;
    int N = 0;
    for (int Y = T; Y < T + S.height(); ++Y)
      for (int X = L; X < L + S.width(); ++X)
        if (X != 150 && RGBAt(FControl->Frame(), X, Y) == kWhite) ++N;
    return N;
  }
  // The same for the y-axis label of Text at tick row TY.
  int YLabelInk(const QString& Text, int TY) const {
    const QSize S = Extent(Text);
    const int L = 150 - 6 - S.width(), T = TY - S.height() / 2;
    int N = 0;
    for (int Y = T; Y < T + S.height(); ++Y)
      for (int X = L; X < L + S.width(); ++X)
        if (Y != 150 && RGBAt(FControl->Frame(), X, Y) == kWhite) ++N;
    return N;
  }
};

}  // namespace

TEST_F(AxesTest, LinesAndTicks) {
  FControl->Redraw();
  const QImage& F = FControl->Frame();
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
  FControl->Redraw();
  EXPECT_GT(XLabelInk("-1", 50), 5);
  EXPECT_GT(XLabelInk("1", 250), 5);
  EXPECT_EQ(XLabelInk("0", 150), 0);
  EXPECT_GT(YLabelInk("-1", 250), 5);
  EXPECT_GT(YLabelInk("1", 50), 5);
  EXPECT_EQ(YLabelInk("0", 150), 0);
}

// Labels one pixel wider apart than "1" is wide do not overlap, but side by side they would
// read as "123...": each x label keeps a space from the one before, so every other one is
// drawn.
TEST_F(AxesTest, XLabelsKeepASpaceApart) {
  const int Digit = Extent("1").width(), Space = Extent(" ").width();
  ASSERT_GE(Space, 2);
  const int P = Digit + 1;  // pixels per unit
  const TKvR Half = TKvR(150) / P;
  FControl->SetView(-Half, Half, -Half, Half);
  FControl->Redraw();
  EXPECT_GT(XLabelInk("1", 150 + P), 5);
  EXPECT_EQ(XLabelInk("2", 150 + 2 * P), 0);
  EXPECT_GT(XLabelInk("3", 150 + 3 * P), 5);
  EXPECT_EQ(XLabelInk("4", 150 + 4 * P), 0);
}

// Framed: with O far out of view both axes run along the frame's edges, the x axis above its
// labels at the bottom, the y axis at the right edge with its ticks pointing left; unframed
// they are not drawn at all. Axes in view stay where they are.
TEST_F(AxesTest, FramedAxesOutOfViewRunAlongTheEdges) {
  FControl->SetView(10, 13, 20, 23);
  FControl->Redraw();
  const QImage& plain = FControl->Frame();
  EXPECT_EQ(CountColour(plain, kWhite, 0, 0, 299, 299), 0);
  FControl->FramedAxes = true;
  FControl->Redraw();
  const QImage& F = FControl->Frame();
  const int row = 299 - 4 - Extent("0").height();
  EXPECT_EQ(CountColour(F, kWhite, 0, row, 299, row), 300);
  EXPECT_EQ(CountColour(F, kWhite, 299, 0, 299, 299), 300);
  EXPECT_EQ(CountColour(F, kWhite, 100, row - 7, 100, row), 8);  // the tick at x = 11
  EXPECT_EQ(CountColour(F, kWhite, 292, 100, 299, 100), 8);      // the tick at y = 22
  int labels = 0;  // "11" and "12" below the x axis, "21" and "22" left of the y axis
  for (int y = row + 1; y < 300; ++y)
    for (int x = 0; x < 299; ++x) labels += RGBAt(F, x, y) == kWhite;
  EXPECT_GT(labels, 10);
  labels = 0;
  for (int y = 0; y < row - 8; ++y)
    for (int x = 270; x < 292; ++x) labels += RGBAt(F, x, y) == kWhite;
  EXPECT_GT(labels, 10);

  // A view 2e-5 wide: a tick every 1e-5 (150 pixels), labels with five decimals.
  FControl->SetView(0.5696L, 0.5696L + 2e-5L, 0.1622L, 0.1622L + 2e-5L);
  FControl->Redraw();
  const QImage& deep = FControl->Frame();
  const int tick = FControl->WorldToPixelX(0.56961L);
  EXPECT_EQ(CountColour(deep, kWhite, tick, row - 7, tick, row), 8);
  const QSize label = Extent(AxisLabelText(0.56961L, 5));
  int ink = 0;
  for (int y = row + 1; y < 300; ++y)
    for (int x = tick - label.width() / 2; x < tick + label.width() / 2; ++x)
      ink += RGBAt(deep, x, y) == kWhite;
  EXPECT_GT(ink, 20);
  EXPECT_EQ(AxisLabelText(0.56961L, 5), QStringLiteral("0.56961"));

  FControl->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  FControl->Redraw();
  EXPECT_EQ(CountColour(FControl->Frame(), kWhite, 0, 150, 299, 150), 300);
  EXPECT_EQ(CountColour(FControl->Frame(), kWhite, 150, 0, 150, 299), 300);
}

TEST_F(AxesTest, HidingTheYAxisShowsTheOriginLabelOfTheXAxis) {
  FControl->YAxis.Visible = false;
  FControl->Redraw();
  EXPECT_GT(XLabelInk("0", 150), 5);
  EXPECT_EQ(CountColour(FControl->Frame(), kWhite, 150, 0, 150, 140), 0);
  FControl->YAxis.Visible = true;
  FControl->XAxis.Visible = false;  // the y axis is still drawn, now with its "0"
  FControl->Redraw();
  EXPECT_EQ(CountColour(FControl->Frame(), kWhite, 0, 150, 120, 150), 0);
  EXPECT_GT(YLabelInk("0", 150), 5);
}

TEST_F(AxesTest, BoundedAxisAndStyles) {
  FControl->XAxis.Bounded = true;
  FControl->XAxis.HalfLength = 0.5L;  // pixels 100 .. 200 (exclusive)
  FControl->XAxis.Color = 0x0000FF;
  FControl->XAxis.ShowTicks = false;
  FControl->XAxis.ShowLabels = false;
  FControl->YAxis.TickColor = 0x00FF00;
  FControl->YAxis.TickLength = 3;
  FControl->Redraw();
  const QImage& F = FControl->Frame();
  EXPECT_EQ(CountColour(F, 0xFF0000, 0, 150, 299, 150), 97);  // 100..199 less the y tick at 0
  EXPECT_EQ(RGBAt(F, 100, 150), 0xFF0000u);
  EXPECT_EQ(RGBAt(F, 200, 150), 0u);
  EXPECT_EQ(CountColour(F, 0x00FF00, 150, 50, 160, 50), 3);
}

namespace {

// The axes of the plain literal loops, drawn on a canvas of their own: every tick and label
// from k = round(min / spacing) on, accumulating t (for views of at most a few thousand
// ticks).
QImage LiteralAxes(const TVisualizationControl2D& C) {
  QImage Image(C.FrameWidth(), C.FrameHeight(), QImage::Format_RGB32);
  Image.fill(0xFF000000u);
  TFrameCanvas Canvas(&Image);
  const TAxisStyle2D& X = C.XAxis;
  const TAxisStyle2D& Y = C.YAxis;
  const int W = C.FrameWidth(), H = C.FrameHeight();
  auto First = [](TKvR From, TKvR Spacing) { return std::nearbyint(From / Spacing) * Spacing; };
  auto Label = [&](const TAxisStyle2D& A) {
    Canvas.SetFontSize(A.FontSize);
    Canvas.FontColor = A.FontColor;
    Canvas.BackgroundMode = A.OpaqueLabels ? bmOpaque : bmTransparent;
  };
  if (X.Visible) {
    const int TY = C.WorldToPixelY(X.Position);
    Canvas.PenColor = X.Color;
    Canvas.MoveTo(0, TY);
    Canvas.LineTo(W, TY);
    Canvas.PenColor = X.TickColor;
    for (TKvR T = First(C.XMin, X.TickSpacing); X.ShowTicks && T <= C.XMax; T += X.TickSpacing) {
      Canvas.MoveTo(C.WorldToPixelX(T), TY);
      Canvas.LineTo(C.WorldToPixelX(T), TY - X.TickLength);
    }
    Label(X);
    for (TKvR T = First(C.XMin, X.LabelSpacing); X.ShowLabels && T <= C.XMax; T += X.LabelSpacing)
      if (!(T == Y.Position && Y.Visible))
        Canvas.TextOut(C.WorldToPixelX(T) - Canvas.TextWidth(AxisLabelText(T)) / 2, TY + 4,
                       AxisLabelText(T));
  }
  if (Y.Visible) {
    const int TX = C.WorldToPixelX(Y.Position);
    Canvas.PenColor = Y.Color;
    Canvas.MoveTo(TX, 0);
    Canvas.LineTo(TX, H);
    Canvas.PenColor = Y.TickColor;
    for (TKvR T = First(C.YMin, Y.TickSpacing); Y.ShowTicks && T <= C.YMax; T += Y.TickSpacing) {
      Canvas.MoveTo(TX, C.WorldToPixelY(T));
      Canvas.LineTo(TX + Y.TickLength, C.WorldToPixelY(T));
    }
    Label(Y);
    for (TKvR T = First(C.YMin, Y.LabelSpacing); Y.ShowLabels && T <= C.YMax; T += Y.LabelSpacing)
      if (!(T == X.Position && X.Visible)) {
        const QSize E = Canvas.TextExtent(AxisLabelText(T));
        Canvas.TextOut(TX - 6 - E.width(), C.WorldToPixelY(T) - E.height() / 2, AxisLabelText(T));
      }
  }
  Canvas.Flush();
  return Image;
}

struct LiteralCase {
  const char* Name;
  TKvR XMin, XMax, YMin, YMax;
  TKvR Spacing;  // ticks and labels on both axes
  bool Labels;
};

void PrintTo(const LiteralCase& K, std::ostream* Out) { *Out << K.Name; }

class AxesLikeTheLiteralLoops : public ::testing::TestWithParam<LiteralCase> {};

}  // namespace

// Where labels do not overlap (or are off) the picture is the literal loops' picture, dense
// ticks included: a tick on a column already drawn changes nothing.
TEST_P(AxesLikeTheLiteralLoops, SamePixels) {
  const LiteralCase& K = GetParam();
  auto C = MakeControl(300, 200);
  C->SetView(K.XMin, K.XMax, K.YMin, K.YMax);
  for (TAxisStyle2D* A : {&C->XAxis, &C->YAxis}) {
    A->TickSpacing = A->LabelSpacing = K.Spacing;
    A->ShowLabels = K.Labels;
    A->TickColor = 0x00FF00;
  }
  C->AddJob(MakeJob(diAxes), 0);
  C->Redraw();
  const QImage Expected = LiteralAxes(*C);
  ASSERT_EQ(C->Frame().size(), Expected.size());
  for (int Y = 0; Y < Expected.height(); ++Y)
    for (int X = 0; X < Expected.width(); ++X)
      ASSERT_EQ(RGBAt(C->Frame(), X, Y), RGBAt(Expected, X, Y)) << X << "," << Y;
}

INSTANTIATE_TEST_SUITE_P(
    Views, AxesLikeTheLiteralLoops,
    ::testing::Values(LiteralCase{"Default", -1.5L, 1.5L, -1.5L, 1.5L, 1, true},
                      LiteralCase{"OffCentre", 0.3L, 7.9L, -11.2L, -2.1L, 1, true},
                      LiteralCase{"QuarterSpacing", -0.61L, 0.63L, -0.4L, 0.4L, 0.25L, true},
                      LiteralCase{"TiesAtPixelEdges", -7.5L, 7.5L, -5, 5, 0.025L, false},
                      LiteralCase{"DenseTicks", -2000, 2000, -1000, 1500, 1, false},
                      LiteralCase{"DenseFractionalTicks", -3.3L, 3.1L, -2.2L, 2.9L, 0.01L, false},
                      LiteralCase{"FarFromTheOrigin", 1e6L, 1e6L + 800, -5e5L, -5e5L + 300, 1,
                                  false}),
    [](const ::testing::TestParamInfo<LiteralCase>& Info) { return std::string(Info.param.Name); });

// At [-2e6, 2e6]^2 on 300 x 300 pixels there are 4 million ticks and labels on each axis:
// every column (row) of the axis gets its tick, and labels are spread over the whole axis
// without overlapping.
TEST_F(AxesTest, ExtremeZoomOutDrawsTheWholeAxis) {
  FControl->SetView(-2e6L, 2e6L, -2e6L, 2e6L);
  FControl->XAxis.TickColor = FControl->YAxis.TickColor = 0x00FF00;
  FControl->XAxis.FontColor = 0x0000FF;
  FControl->XAxis.ShowLabels = FControl->YAxis.ShowLabels = false;  // they would cover ticks
  FControl->Redraw();
  const QImage& F = FControl->Frame();
  for (int I = 0; I < 300; ++I) {
    if (I == 150) continue;  // the other axis
    ASSERT_EQ(RGBAt(F, I, 149), 0x00FF00u) << "x tick at column " << I;
    ASSERT_EQ(RGBAt(F, 151, I), 0x00FF00u) << "y tick at row " << I;
  }
  // x labels below the axis, in red: ink in each third of the axis, and between two labels
  // some column without ink.
  FControl->XAxis.ShowLabels = FControl->YAxis.ShowLabels = true;
  FControl->Redraw();
  int Thirds[3] = {0, 0, 0};
  std::vector<bool> Inked(300, false);
  for (int X = 0; X < 300; ++X)
    for (int Y = 154; Y < 190; ++Y)
      if (RGBAt(F, X, Y) == 0xFF0000u) {
        ++Thirds[X / 100];
        Inked[std::size_t(X)] = true;
      }
  for (int Third : Thirds) EXPECT_GT(Third, 10);
  int Gaps = 0;
  for (int X = 1; X < 300; ++X) Gaps += Inked[std::size_t(X - 1)] && !Inked[std::size_t(X)];
  EXPECT_GE(Gaps, 2);
}

// A spacing of 0: k is the integer-indefinite value, t = k * 0 = 0, and t never grows: the
// one tick and label at 0.
TEST_F(AxesTest, ZeroSpacingDrawsTheTickAndLabelAtZero) {
  FControl->XAxis.TickSpacing = FControl->XAxis.LabelSpacing = 0;
  FControl->XAxis.TickColor = 0x00FF00;
  FControl->YAxis.Visible = false;
  FControl->Redraw();
  EXPECT_EQ(CountColour(FControl->Frame(), 0x00FF00, 0, 142, 299, 149), 7);  // column 150 only
  EXPECT_EQ(RGBAt(FControl->Frame(), 150, 143), 0x00FF00u);
  EXPECT_GT(XLabelInk("0", 150), 5);
  EXPECT_EQ(XLabelInk("1", 250), 0);
}

// ---- Views of any size ----------------------------------------------------------------------
// The axes are drawn for every view the painter is given, however far out it lies or however
// little of the numbers' precision it spans, at a cost bounded by the frame: the walks along
// the axes look at a few values per pixel at most, and every label reads the value of the tick
// it stands at.

namespace {

struct ExtremeView {
  const char* Name;
  TKvR XMin, XMax, YMin, YMax;
  TKvR Spacing;   // ticks and labels on both axes
  bool Labelled;  // whether the view has labels to check
};

void PrintTo(const ExtremeView& View, std::ostream* Out) { *Out << View.Name; }

class AxesOfAnyView : public ::testing::TestWithParam<ExtremeView> {};

constexpr TKvR kInfinity = std::numeric_limits<TKvR>::infinity();

// The number a label reads, in the decimal point of the default locale.
TKvR LabelNumber(const QString& Text) {
  QString Plain = Text;
  Plain.replace(QLocale().decimalPoint(), QStringLiteral("."));
  return std::strtold(Plain.toLatin1().constData(), nullptr);
}

}  // namespace

TEST_P(AxesOfAnyView, CostIsBoundedByTheFrameAndLabelsReadTheirTicks) {
  const ExtremeView& View = GetParam();
  // The size of the window in which the fault was seen.
  constexpr int W = 1104, H = 579;
  QImage Image(W, H, QImage::Format_RGB32);
  TPlotItems Items;
  Items.XAxis = DefaultAxisStyle2D();
  Items.YAxis = DefaultAxisStyle2D();
  for (TAxisStyle2D* Axis : {&Items.XAxis, &Items.YAxis})
    Axis->TickSpacing = Axis->LabelSpacing = View.Spacing;
  // Each axis across the middle of the view, so that its labels are in the frame (labels
  // wholly outside it are not drawn).
  Items.XAxis.Position = View.YMin / 2 + View.YMax / 2;
  Items.YAxis.Position = View.XMin / 2 + View.XMax / 2;
  Items.DrawJobs.push_back(MakeJob(diAxes));
  const TPlotMap Map(MakeViewState2D(View.XMin, View.XMax, View.YMin, View.YMax), W, H);
  TAxesTrace Trace;
  TPlotPainter Painter;
  Painter.TraceAxes(&Trace);
  Painter.Paint(Image, Map, Items);
  Painter.Release();

  // A tick on each pixel and a label for each few: a handful of values looked at per pixel.
  constexpr long long kStepsPerPixel = 4;  // some 2 in these views
  EXPECT_LE(Trace.Steps, kStepsPerPixel * 2 * (W + H));
  if (!View.Labelled) return;

  TFrameCanvas Canvas(&Image);
  Canvas.SetFontSize(Items.XAxis.FontSize);
  const long long Space = Canvas.TextWidth(QStringLiteral(" "));
  for (const bool Vertical : {false, true}) {
    SCOPED_TRACE(Vertical ? "y axis" : "x axis");
    const TKvR From = Vertical ? View.YMin : View.XMin, To = Vertical ? View.YMax : View.XMax;
    const int Length = Vertical ? H : W;
    // Pixels along the axis in the direction of growing values.
    auto Forward = [&](int Pixel) { return Vertical ? H - 1 - Pixel : Pixel; };
    std::vector<const TAxesTrace::TLabel*> Labels;
    for (const TAxesTrace::TLabel& Label : Trace.Labels)
      if (Label.Vertical == Vertical) Labels.push_back(&Label);
    ASSERT_FALSE(Labels.empty());
    long long LargestExtent = 0, LargestGap = 0, Previous = 0;
    for (std::size_t I = 0; I < Labels.size(); ++I) {
      const TAxesTrace::TLabel& Label = *Labels[I];
      const std::string Text = Label.Text.toStdString();
      SCOPED_TRACE(Text);
      EXPECT_EQ(Vertical ? Map.WorldToPixelY(Label.Value) : Map.WorldToPixelX(Label.Value),
                Label.Pixel);
      EXPECT_GE(Label.Value, From - View.Spacing);
      EXPECT_LE(Label.Value, To);
      const TKvR Read = LabelNumber(Label.Text);
      if (Label.Value == std::nearbyint(Label.Value)) {
        EXPECT_EQ(Read, Label.Value) << "reads " << double(Read);
      } else {
        EXPECT_LE(std::fabs(Read - Label.Value), 0.005L) << "reads " << double(Read);
      }
      if (I > 0) {
        EXPECT_GT(Label.Value, Labels[I - 1]->Value);
      }
      const QSize Extent = Canvas.TextExtent(Label.Text);
      LargestExtent =
          std::max<long long>(LargestExtent, Vertical ? Extent.height() : Extent.width());
      LargestGap = std::max<long long>(LargestGap, Forward(Label.Pixel) - (I > 0 ? Previous : 0));
      Previous = Forward(Label.Pixel);
    }
    LargestGap = std::max<long long>(LargestGap, Length - 1 - Previous);
    // The labels spread over the whole axis: where ticks stand on every pixel, the next label
    // after one comes as soon as it keeps apart from it.
    EXPECT_LE(LargestGap, 2 * LargestExtent + Space + 2);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Views, AxesOfAnyView,
    ::testing::Values(
        ExtremeView{"Default", -1.5L, 1.5L, -0.79L, 0.79L, 0.01L, true},
        ExtremeView{"Width2e20", -1e20L, 1e20L, -5e19L, 5e19L, 1, true},
        ExtremeView{"Width2_4e29", -1.2e29L, 1.2e29L, -6.3e28L, 6.3e28L, 1, true},
        ExtremeView{"Width2e300", -1e300L, 1e300L, -5e299L, 5e299L, 1, true},
        ExtremeView{"NearTheTopOfTheRange", -1e4931L, 1e4931L, -5e4930L, 5e4930L, 1, true},
        // Some eight units in the last place to a pixel, far from the origin.
        ExtremeView{"HugeOffsetSmallWidth", 1e25L, 1e25L + 1e10L, -1e25L - 1e10L, -1e25L, 1, true},
        // About two units in the last place to a pixel, with a spacing below them.
        ExtremeView{"BelowTheNumbersResolution", 0.5L, 0.5L + 0x1p-53L, 1e6L, 1e6L + 0x1p-33L,
                    1e-30L, true},
        // The finest view zooming in reaches near 0.5 (a few hundred units in the last place).
        ExtremeView{"PrecisionLimitOfZoomIn", 0.5L, 0.5L + 0x1p-47L, -0x1p-48L, 0x1p-48L, 0x1p-60L,
                    true},
        ExtremeView{"InfiniteEdges", -kInfinity, kInfinity, -kInfinity, kInfinity, 1, false}),
    [](const ::testing::TestParamInfo<ExtremeView>& Info) { return std::string(Info.param.Name); });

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

// ---- Pixel ratio ---------------------------------------------------------------------------
// A picture at pixel ratio r (the plot control's frame on a screen of that device pixel
// ratio) draws the axes r times as large in its own pixels: the 300 x 300 scene of the tests
// above on a frame of 300 r x 300 r pixels looks as it does at r = 1.

namespace {

struct RatioCase {
  const char* Name;
  double Ratio;
};

void PrintTo(const RatioCase& Case, std::ostream* Out) { *Out << Case.Name; }

class AxesAtPixelRatio : public ::testing::TestWithParam<RatioCase> {
 protected:
  // The axes of [-1.5, 1.5]^2 drawn through a map of pixel ratio Ratio on a frame of
  // 300 Ratio pixels a side.
  static QImage Draw(double Ratio) {
    const int Side = qRound(300 * Ratio);
    QImage Image(Side, Side, QImage::Format_RGB32);
    TPlotItems Items;
    Items.XAxis = DefaultAxisStyle2D();
    Items.YAxis = DefaultAxisStyle2D();
    Items.DrawJobs.push_back(MakeJob(diAxes));
    const TPlotMap Map(MakeViewState2D(-1.5L, 1.5L, -1.5L, 1.5L), Side, Side, Ratio);
    TPlotPainter Painter;
    Painter.Paint(Image, Map, Items);
    Painter.Release();
    return Image;
  }
  // The rows (top, bottom) holding white pixels in columns L..R between rows T and B.
  static std::pair<int, int> InkRows(const QImage& Image, int L, int R, int T, int B) {
    int Top = -1, Bottom = -1;
    for (int Y = T; Y <= B; ++Y)
      if (CountColour(Image, kWhite, L, Y, R, Y) > 0) {
        if (Top < 0) Top = Y;
        Bottom = Y;
      }
    return {Top, Bottom};
  }
};

}  // namespace

TEST_P(AxesAtPixelRatio, LinesTicksAndLabelsKeepTheirSizeOnTheScreen) {
  const double R = GetParam().Ratio;
  const QImage F = Draw(R);
  const int Side = F.width();
  const int Axis = Side / 2;  // world 0
  const int One = TPlotMap(MakeViewState2D(-1.5L, 1.5L, -1.5L, 1.5L), Side, Side)
                      .WorldToPixelX(1);  // the column of world 1
  const int Pen = qRound(R);              // 1, 1, 2, 2
  // The x axis line, away from ticks and labels: Pen rows thick.
  const auto [LineTop, LineBottom] = InkRows(F, 5, 5, Axis - 8, Axis + 8);
  EXPECT_EQ(LineBottom - LineTop + 1, Pen);
  // The tick at world 1 points up 8 ordinary pixels: 8 r of the frame, give or take the
  // rounded pen end.
  const auto [TickTop, TickBottom] = InkRows(F, One, One, 0, LineTop - 1);
  ASSERT_GE(TickTop, 0);
  EXPECT_NEAR(LineTop - TickTop, 8 * R - 1, 1.0);
  (void)TickBottom;
  // The label "1" below it: r times the cell of the label at r = 1, below a gap of 4 r.
  const QImage Plain = Draw(1);
  const auto [PlainTop, PlainBottom] = InkRows(Plain, 235, 265, 152, 200);
  const auto [LabelTop, LabelBottom] = InkRows(F, One - qRound(15 * R), One + qRound(15 * R),
                                               LineBottom + 1, Side / 2 + qRound(50 * R));
  ASSERT_GE(PlainTop, 0);
  ASSERT_GE(LabelTop, 0);
  const double PlainHeight = PlainBottom - PlainTop + 1;
  EXPECT_NEAR(LabelBottom - LabelTop + 1, PlainHeight * R, 0.15 * PlainHeight * R + 1);
  EXPECT_NEAR(LabelTop - Axis, (PlainTop - 150) * R, 0.15 * (PlainTop - 150) * R + 1);
}

INSTANTIATE_TEST_SUITE_P(Ratios, AxesAtPixelRatio,
                         ::testing::Values(RatioCase{"One", 1}, RatioCase{"OneAndAQuarter", 1.25},
                                           RatioCase{"OneAndAHalf", 1.5}, RatioCase{"Two", 2}),
                         [](const ::testing::TestParamInfo<RatioCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// A stop raised before the paint is seen before the background of a frame of 64 MiB is filled:
// the frame stays as it was. Without it the whole frame is painted.
TEST(PaintStop, AStopLeavesAHugeFrameUnfilled) {
  QImage Image(4096, 4096, QImage::Format_RGB32);
  Image.fill(0xFF123456u);
  std::atomic<bool> Stop{true};
  TPlotItems Items;
  Items.XAxis = DefaultAxisStyle2D();
  Items.YAxis = DefaultAxisStyle2D();
  Items.DrawJobs.push_back(MakeJob(diAxes));
  Items.Stop = &Stop;
  const TPlotMap Map(MakeViewState2D(-1.5L, 1.5L, -1.5L, 1.5L), 4096, 4096);
  TPlotPainter Painter;
  Painter.Paint(Image, Map, Items);
  EXPECT_EQ(Image.pixel(0, 0), 0xFF123456u);
  EXPECT_EQ(Image.pixel(4095, 4095), 0xFF123456u);
  Stop = false;
  Painter.Paint(Image, Map, Items);
  Painter.Release();
  EXPECT_EQ(Image.pixel(4095, 4095), 0xFF000000u);  // the black background
}
