// Painting of the job kinds, checked by the frame's pixels; bad input (missing request
// handlers, unanswered requests, extreme zoom, empty frames and sets) must neither crash
// nor misbehave (the suite also runs under ASan and UBSan).
#include <gtest/gtest.h>

#include <QFontMetrics>

#include "ControlFixture.h"
#include "Pixmaps.h"

namespace {

constexpr TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;
constexpr std::uint32_t kRedRGB = 0xFF0000, kGreenRGB = 0x00FF00, kBlueRGB = 0x0000FF,
                        kWhiteRGB = 0xFFFFFF;

// A 400 x 400 control in the default view [-10, 10]^2 (20 pixels per world unit), black.
struct PaintTest : ::testing::Test {
  std::unique_ptr<TVisualizationControl2D> FControl = MakeControl(400, 400);
  TKvSet FSet;
  void SetUp() override {
    AnswerWith(*FControl, FSet);
    FControl->Redraw();
  }
  void Paint(const TDrawJob2D& Job) { FControl->AddJob(Job, 1); }
  // Back to the initial job list and a black frame.
  void Clear() {
    FControl->DrawJobs.resize(1);
    FControl->Redraw();
  }
  std::uint32_t At(int X, int Y) const { return RGBAt(FControl->Frame(), X, Y); }
};

}  // namespace

TEST_F(PaintTest, ColoredPointSetWritesOnePixelPerPointInItsColour) {
  FSet = MakeSet({RealVector3(0, 0, 255), RealVector3(10, 10, 255), RealVector3(-10, 10, 255)});
  Paint(MakeJob(diColoredPointSet, "s"));
  EXPECT_EQ(At(200, 200), kRedRGB);
  EXPECT_EQ(At(0, 0), kRedRGB);                           // (-10, 10) is the top-left pixel
  EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB), 2);  // (10, 10) maps to (400, 0): skipped
}

TEST_F(PaintTest, ColoredPointSetLaterPointsWinAndColoursRound) {
  // 0x0000FF.6 rounds up to 0x000100 (green 1); only the low three bytes count.
  FSet = MakeSet({RealVector3(0, 0, kBlue), RealVector3(0, 0, 255.6L), RealVector3(1, 0, 2.5L),
                  RealVector3(2, 0, 0x7F00FF00)});
  Paint(MakeJob(diColoredPointSet, "s"));
  EXPECT_EQ(At(200, 200), 0x000100u);
  EXPECT_EQ(At(220, 200), 0x020000u);  // 2.5 rounds to even: 2
  EXPECT_EQ(At(240, 200), kGreenRGB);
}

TEST_F(PaintTest, PointSetUsesTheJobColour) {
  FSet = MakeSet({RealVector3(0, 0, kRed), RealVector2(1, 1)});
  TDrawJob2D Job = MakeJob(diPointSet, "s");
  Job.Style.Color = kGreen;
  Paint(Job);
  EXPECT_EQ(At(200, 200), kGreenRGB);
  EXPECT_EQ(At(220, 180), kGreenRGB);
  EXPECT_EQ(CountColour(FControl->Frame(), kGreenRGB), 2);
}

TEST_F(PaintTest, ColoredPlaneCells) {
  struct Case {
    int Size;  // thousandths of a world unit
    int Left, Top, Right, Bottom;
  } Cases[] = {{1, 200, 200, 201, 201}, {1000, 190, 190, 211, 211}};
  for (const Case& K : Cases) {
    Clear();
    FSet = MakeSet({RealVector3(0, 0, kRed)});
    TDrawJob2D Job = MakeJob(diColoredPlane, "s");
    Job.Style.PenWidth = K.Size;
    Job.Style.SizeA = K.Size;
    Paint(Job);
    const int Cells = (K.Right - K.Left + 1) * (K.Bottom - K.Top + 1);
    EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB, K.Left, K.Top, K.Right, K.Bottom), Cells)
        << K.Size;
    EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB), Cells) << K.Size;
  }
}

TEST_F(PaintTest, ColoredPlaneCellsAtTheEdgeAreClippedAndLaterPointsWin) {
  FSet = MakeSet({RealVector3(-10, 10, kRed), RealVector3(10, -10, kGreen),
                  RealVector3(0.05L, 0, kBlue), RealVector3(0, 0, kGreen)});
  TDrawJob2D Job = MakeJob(diColoredPlane, "s");
  Job.Style.PenWidth = 100;  // hx = 2000 div 2000 = 1: 4 pixels wide
  Job.Style.SizeA = 1;       // hy = 0: 2 pixels high
  Paint(Job);
  EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB), 3 * 2);  // columns -1..2 of which 0..2
  EXPECT_EQ(CountColour(FControl->Frame(), kGreenRGB, 380, 380, 399, 399),
            0);  // (400, 400): all out
  EXPECT_EQ(At(199, 200), kGreenRGB);
  EXPECT_EQ(At(203, 200), kBlueRGB);  // the blue cell 200..203 shows right of the green one
  EXPECT_EQ(At(202, 200), kGreenRGB);
  EXPECT_EQ(At(201, 201), kGreenRGB);
}

TEST_F(PaintTest, PixelSetIsPlacedByItsAnchor) {
  TKvPM Matrix;
  SetPixmapSize(Matrix, 3, 4);
  for (auto& Row : Matrix) std::fill(Row.begin(), Row.end(), 0x00FF00u);
  Matrix[0][0] = 0x0000FF;
  FControl->OnPixelMatrixRequest = [&](const QString&, PKvPixmap& P) { P = &Matrix; };
  TDrawJob2D Job = MakeJob(diPixelSet, "m");
  Job.UsePixelPos = true;
  Job.PixelPos = QPoint(100, 50);
  Job.Style.Anchor = AnchorMiddleCenter;  // top-left at (100 - 2, 50 - 1)
  Paint(Job);
  EXPECT_EQ(At(98, 49), kBlueRGB);
  EXPECT_EQ(CountColour(FControl->Frame(), kGreenRGB, 98, 49, 101, 51), 11);
  EXPECT_EQ(CountColour(FControl->Frame(), kGreenRGB), 11);
  Job.UsePixelPos = false;
  Job.P1 = RealVector2(10, -10);  // (400, 400), anchored bottom-right: 396..399 x 397..399
  Job.Style.Anchor = TTextAnchor{2, 2};
  Paint(Job);
  EXPECT_EQ(At(396, 397), kBlueRGB);
  EXPECT_EQ(At(399, 399), kGreenRGB);
}

TEST_F(PaintTest, LineStopsBeforeItsEndPoint) {
  TDrawJob2D Job = MakeJob(diLine);
  Job.P1 = RealVector2(0, 0);  // (200, 200)
  Job.P2 = RealVector2(1, 1);  // (220, 180)
  Job.Style.Color = kRed;
  Paint(Job);
  EXPECT_EQ(At(200, 200), kRedRGB);
  EXPECT_EQ(At(210, 190), kRedRGB);
  EXPECT_EQ(At(219, 181), kRedRGB);
  EXPECT_EQ(At(220, 180), 0u);
  EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB), 20);
}

TEST_F(PaintTest, LinesAndColouredLines) {
  FSet = MakeSet({RealVector3(0, 0, kRed), RealVector3(1, 0, kGreen), RealVector3(1, 1, kBlue)});
  TDrawJob2D Lines = MakeJob(diLines, "s");
  Lines.Style.Color = kBlue;
  Paint(Lines);
  EXPECT_EQ(CountColour(FControl->Frame(), kBlueRGB),
            40);  // two 20-pixel segments, last point open
  EXPECT_EQ(At(220, 180), 0u);
  Clear();
  Paint(MakeJob(diColoredLines, "s"));
  // Segment j has point j's colour; the last colour is unused.
  EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB, 200, 200, 219, 200), 20);
  EXPECT_EQ(CountColour(FControl->Frame(), kGreenRGB, 220, 181, 220, 200), 20);
  EXPECT_EQ(CountColour(FControl->Frame(), kBlueRGB), 0);
}

TEST_F(PaintTest, PolygonIsFilledAndOutlined) {
  FSet = MakeSet({RealVector2(0, 0), RealVector2(1, 0), RealVector2(1, 1), RealVector2(0, 1)});
  TDrawJob2D Job = MakeJob(diPolygon, "s");
  Job.Style.Color = kRed;
  Job.Style.FillColor = kGreen;
  Paint(Job);
  // Outline on the square 200..220 x 180..200, interior green.
  for (QPoint P :
       {QPoint(200, 200), QPoint(220, 200), QPoint(220, 180), QPoint(200, 180), QPoint(210, 200)})
    EXPECT_EQ(At(P.x(), P.y()), kRedRGB) << P.x() << "," << P.y();
  EXPECT_EQ(At(210, 190), kGreenRGB);
  EXPECT_EQ(At(221, 190), 0u);
}

TEST_F(PaintTest, RectangleAndSquareSizes) {
  TDrawJob2D Rect = MakeJob(diRectangle);
  Rect.P1 = RealVector2(0, 0);
  Rect.P2 = RealVector2(1, 5);  // 20 x 100 pixels
  Rect.Style.Color = kRed;
  Rect.Style.FillColor = kGreen;
  Paint(Rect);
  // Top-left anchor: 200..219 x 200..299; the right and bottom edges one pixel inside.
  EXPECT_EQ(At(200, 200), kRedRGB);
  EXPECT_EQ(At(219, 299), kRedRGB);
  EXPECT_EQ(At(220, 250), 0u);
  EXPECT_EQ(At(210, 300), 0u);
  EXPECT_EQ(At(210, 250), kGreenRGB);
  Clear();
  TDrawJob2D Square = Rect;
  Square.Kind = diSquare;  // P2[1] ignored: 20 x 20
  Square.Style.Filled = false;
  Paint(Square);
  EXPECT_EQ(At(219, 219), kRedRGB);
  EXPECT_EQ(At(210, 210), 0u);  // clear brush
  EXPECT_EQ(At(210, 230), 0u);
  EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB), 4 * 19);
}

TEST_F(PaintTest, CircleRadiusIsInWorldUnitsOnBothAxes) {
  FControl->SetView(-10, 10, -5, 5);  // 20 pixels per unit across, 40 down
  FControl->Redraw();
  TDrawJob2D Job = MakeJob(diCircle);
  Job.P1 = RealVector2(0, 0);
  Job.Radius = 2;  // box 160..240 x 120..280
  Job.Style.Color = kRed;
  Job.Style.FillColor = kGreen;
  Paint(Job);
  EXPECT_EQ(At(200, 200), kGreenRGB);
  EXPECT_EQ(At(200, 270), kGreenRGB);
  // Inscribed in the box: its outer pixels are 160..239 x 120..279.
  EXPECT_EQ(At(160, 200), kRedRGB);
  EXPECT_EQ(At(200, 120), kRedRGB);
  EXPECT_EQ(At(200, 279), kRedRGB);
  EXPECT_EQ(At(159, 200), 0u);
  EXPECT_EQ(At(200, 119), 0u);
  EXPECT_EQ(At(200, 280), 0u);
  EXPECT_EQ(At(165, 125), 0u);  // outside, near the box's corner
}

TEST_F(PaintTest, ArrowShaftAndHead) {
  TDrawJob2D Job = MakeJob(diArrow);
  Job.P1 = RealVector2(0, 0);  // (200, 200)
  Job.P2 = RealVector2(2, 0);  // tip (240, 200)
  Job.Style.Color = kRed;
  Job.Style.FillColor = kGreen;
  Job.Style.SizeA = 4;  // half-width
  Job.Style.SizeB = 8;  // length
  Paint(Job);
  EXPECT_EQ(At(200, 200), kRedRGB);
  EXPECT_EQ(At(231, 200), kRedRGB);
  EXPECT_EQ(At(240, 200), kGreenRGB);  // the head's tip corner
  EXPECT_EQ(At(232, 196), kGreenRGB);  // corners (232, 196) and (232, 204)
  EXPECT_EQ(At(232, 204), kGreenRGB);
  EXPECT_EQ(At(236, 200), kGreenRGB);
  EXPECT_EQ(At(241, 200), 0u);
  // Tail and tip on one pixel: no shaft (a line stops before its end point) and no head,
  // since the direction is undefined.
  Clear();
  Job.P2 = RealVector2(0.01L, 0);
  Paint(Job);
  EXPECT_EQ(CountColour(FControl->Frame(), 0), 400 * 400);
}

TEST_F(PaintTest, TextIsCentredOnItsPixelPosition) {
  TDrawJob2D Job = MakeJob(diText, "Hello");
  Job.UsePixelPos = true;
  Job.PixelPos = QPoint(100, 50);
  Job.Style.Anchor = AnchorMiddleCenter;
  Job.Style.Color = kRed;
  Job.Style.FillColor = kGreen;
  Job.Style.FontSize = 20;
  Paint(Job);
  // An opaque box of the fill colour, centred on (100, 50), with red text in it.
  int L = 400, R = -1, T = 400, B = -1;
  for (int Y = 0; Y < 400; ++Y)
    for (int X = 0; X < 400; ++X)
      if (At(X, Y) != 0) {
        L = std::min(L, X);
        R = std::max(R, X);
        T = std::min(T, Y);
        B = std::max(B, Y);
      }
  ASSERT_GE(R, L);
  EXPECT_LE(std::abs((L + R + 1) / 2 - 100), 1);
  EXPECT_LE(std::abs((T + B + 1) / 2 - 50), 1);
  EXPECT_EQ(B - T + 1, 20);  // the character cell is the font height in pixels
  EXPECT_GT(CountColour(FControl->Frame(), kRedRGB), 20);
  EXPECT_GT(CountColour(FControl->Frame(), kGreenRGB), 100);
  // Transparent text leaves the background.
  Clear();
  Job.Style.Filled = false;
  Paint(Job);
  EXPECT_EQ(CountColour(FControl->Frame(), kGreenRGB), 0);
  EXPECT_GT(CountColour(FControl->Frame(), kRedRGB), 20);
}

TEST_F(PaintTest, TextInWorldUnitsScalesWithTheView) {
  TDrawJob2D Job = MakeJob(diText, "M");
  Job.FontSizeInPixels = false;
  Job.Style.FontSize = 1.5L;  // 30 pixels at 20 pixels per unit
  Job.P1 = RealVector2(-5, 5);
  Paint(Job);
  int T = 400, B = -1;
  for (int Y = 0; Y < 400; ++Y)
    for (int X = 0; X < 400; ++X)
      if (At(X, Y) != 0) {
        T = std::min(T, Y);
        B = std::max(B, Y);
      }
  EXPECT_EQ(T, 100);
  EXPECT_EQ(B - T + 1, 30);
}

TEST_F(PaintTest, PixelKind) {
  TDrawJob2D Job = MakeJob(diPixel);
  Job.P1 = RealVector2(-10, -9.95L);  // (0, 399)
  Job.Style.Color = kBlue;
  Paint(Job);
  EXPECT_EQ(At(0, 399), kBlueRGB);
  EXPECT_EQ(CountColour(FControl->Frame(), kBlueRGB), 1);
}

TEST_F(PaintTest, KindsOutOfRangeAndAllZeroJobsDrawNothing) {
  TDrawJob2D Job = MakeJob(diNone);
  Job.Kind = static_cast<TDrawItemKind>(17);
  Paint(Job);
  Job.Kind = static_cast<TDrawItemKind>(255);
  Paint(Job);
  TDrawJob2D Zero{};  // empty P1/P2 count as [0, 0]
  Zero.Kind = diLine;
  Paint(Zero);
  Zero.Kind = diRectangle;
  Paint(Zero);
  EXPECT_EQ(CountColour(FControl->Frame(), 0), 400 * 400);
}

TEST_F(PaintTest, VectorFieldModeZeroShaftAndHead) {
  FSet = MakeSet({TKvRArray{0, 0, 1, 1}});  // (200, 200), pointing up-right
  TDrawJob2D Job = MakeJob(diVectorField, "v");
  Job.Style.PenWidth = 20;
  Job.Style.SizeA = 1;
  Job.Style.SizeB = (3 << 16) | 6;  // head length 6, half-width 3
  Job.Style.Color = kRed;
  Job.Style.FillColor = kGreen;
  Paint(Job);
  // Shaft from (190, 210) to (210, 190), the tip excluded from it.
  EXPECT_EQ(At(190, 210), kRedRGB);
  EXPECT_EQ(At(200, 200), kRedRGB);
  EXPECT_EQ(At(203, 197), kRedRGB);
  EXPECT_EQ(At(189, 211), 0u);
  // Head: tip (210, 190), corners (208, 196) and (204, 192), in the fill colour.
  EXPECT_EQ(At(210, 190), kGreenRGB);
  EXPECT_EQ(At(208, 196), kGreenRGB);
  EXPECT_EQ(At(204, 192), kGreenRGB);
  EXPECT_EQ(At(207, 193), kGreenRGB);
  EXPECT_EQ(At(211, 189), 0u);
}

namespace {

struct ShaftCase {
  const char* Name;
  int PenWidth;
  int VX, VY;  // the vector
  int HX, HY;  // the shaft's half-extents: round(PenWidth * u), round(PenWidth * v), div 2
};

void PrintTo(const ShaftCase& K, std::ostream* Out) { *Out << K.Name; }

class VectorFieldShaft : public ::testing::TestWithParam<ShaftCase> {};

}  // namespace

// The half-extents are rounded from the extended products; the double product of the
// width and a normalised component lands on .5 in these cases (9 * (1/6) = 1.5 as a
// double, 1.4999999999999999167 in extended precision).
TEST_P(VectorFieldShaft, RoundsTheExtendedProducts) {
  const ShaftCase& K = GetParam();
  auto C = MakeControl(400, 400);
  TKvSet Set = MakeSet({TKvRArray{0, 0, TKvR(K.VX), TKvR(K.VY)}});  // at (200, 200)
  AnswerWith(*C, Set);
  TDrawJob2D Job = MakeJob(diVectorField, "v");
  Job.Style.PenWidth = K.PenWidth;
  Job.Style.SizeB = 0;  // no head
  Job.Style.Color = Job.Style.FillColor = kRed;
  C->AddJob(Job, 1);
  // The shaft runs from (200 - HX, 200 - HY) towards (200 + HX, 200 + HY) and stays in
  // the box between them.
  EXPECT_EQ(RGBAt(C->Frame(), 200 - K.HX, 200 - K.HY), kRedRGB);
  const int L = 200 - std::abs(K.HX), R = 200 + std::abs(K.HX);
  const int T = 200 - std::abs(K.HY), B = 200 + std::abs(K.HY);
  EXPECT_EQ(CountColour(C->Frame(), kRedRGB, L, T, R, B), CountColour(C->Frame(), kRedRGB));
}

INSTANTIATE_TEST_SUITE_P(PaintTest, VectorFieldShaft,
                         ::testing::Values(ShaftCase{"Width9Vector1x6", 9, 1, 6, 0, -4},
                                           ShaftCase{"Width5Vector10x3", 5, 10, 3, 2, 0},
                                           ShaftCase{"Width6Vector11x12", 6, 11, 12, 2, -3},
                                           ShaftCase{"Width7Vector14x11", 7, 14, 11, 3, -2},
                                           ShaftCase{"Width20Vector1x1", 20, 1, 1, 10, -10}),
                         [](const ::testing::TestParamInfo<ShaftCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST_F(PaintTest, VectorFieldModesOneAndTwoScaleByMagnitude) {
  // The longest vector gets the full length; one of half the magnitude half of it.
  FSet = MakeSet({TKvRArray{0, 0, 2, 0}, TKvRArray{0, 5, 1, 0}, TKvRArray{0, -5, 0, 0}});
  TDrawJob2D Job = MakeJob(diVectorField, "v");
  Job.Style.PenWidth = 40;
  Job.Style.SizeB = 0;
  Job.Style.Color = kRed;
  Job.Style.Mode = 1;
  Paint(Job);
  EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB, 0, 200, 399, 200), 40);  // 180..219
  EXPECT_EQ(At(180, 200), kRedRGB);
  EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB, 0, 100, 399, 100), 20);  // 190..209
  EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB, 0, 300, 399, 300), 0);   // zero vector skipped
  Clear();
  Job.Style.Mode = 2;  // full length, value by magnitude: pure red and half red
  Paint(Job);
  EXPECT_EQ(CountColour(FControl->Frame(), kRedRGB, 0, 200, 399, 200), 40);
  EXPECT_EQ(CountColour(FControl->Frame(), 0x800000u, 0, 100, 399, 100), 40);
  Clear();
  Job.Style.Mode = 3;
  Paint(Job);
  EXPECT_EQ(CountColour(FControl->Frame(), 0), 400 * 400);
}

TEST(Robustness, MissingRequestHandlersRaiseTheirMessages) {
  struct Case {
    TDrawItemKind Kind;
    const char* Message;
  } Cases[] = {
      {diPointSet,
       "VisualizationControl2D.PaintJob (diPointSet): PointSetRequest callback function not "
       "defined."},
      {diColoredPlane,
       "VisualizationControl2D.PaintJob (diColoredPlane): PointSetRequest callback function not "
       "defined."},
      {diColoredPointSet,
       "VisualizationControl2D.PaintJob (diColoredPointSet): PointSetRequest callback function not "
       "defined."},
      {diVectorField,
       "VisualizationControl2D.PaintJob (diVectorField): PointSetRequest callback function not "
       "defined."},
      {diPixelSet,
       "VisualizationControl2D.PaintJob (diPixelSet): PixelMatrixRequest callback function not "
       "defined."},
      {diLines,
       "VisualizationControl2D.PaintJob (diLines): PointSetRequest callback function not defined."},
      {diColoredLines,
       "VisualizationControl2D.PaintJob (diColoredLines): PointSetRequest callback function not "
       "defined."},
      {diPolygon,
       "VisualizationControl2D.PaintJob (diPolygon): PointSetRequest callback function not "
       "defined."},
  };
  for (const Case& K : Cases) {
    auto C = MakeControl(20, 20);
    try {
      C->AddJob(MakeJob(K.Kind, "x"), 1);
      ADD_FAILURE() << "no exception for kind " << int(K.Kind);
    } catch (const EAccessViolation& E) {
      EXPECT_STREQ(E.what(), K.Message);
    }
    EXPECT_EQ(C->DrawJobs.size(), 2u);  // the job was added all the same
  }
}

TEST(Robustness, AFailingJobStopsThePassAndLaterJobsAreNotDrawn) {
  auto C = MakeControl(20, 20);
  C->AddJob(MakeJob(diLines, "x"), 0);
  TDrawJob2D Pixel = MakeJob(diPixel);
  Pixel.P1 = RealVector2(0, 0);
  C->AddJob(Pixel, 0);
  EXPECT_THROW(C->Redraw(), EAccessViolation);
  EXPECT_EQ(CountColour(C->Frame(), 0xFFFFFF), 0);
  EXPECT_THROW(C->RemoveJob("none", 1), EAccessViolation);
  EXPECT_TRUE(C->RemoveJob("x", 1));
  EXPECT_EQ(CountColour(C->Frame(), 0xFFFFFF), 1);
}

TEST(Robustness, UnansweredRequestsSkipTheJob) {
  auto C = MakeControl(20, 20);
  C->OnPointSetRequest = [](const QString&, PKvSet&) {};
  C->OnPixelMatrixRequest = [](const QString&, PKvPixmap&) {};
  for (TDrawItemKind Kind : {diPointSet, diColoredPlane, diPixelSet, diLines, diPolygon,
                             diVectorField, diColoredPointSet, diColoredLines})
    C->AddJob(MakeJob(Kind, "x"), 0);
  C->Redraw();
  EXPECT_EQ(CountColour(C->Frame(), 0), 400);
}

namespace {

// One job of every kind, fed by a set of points far apart in world units.
void AddEveryKind(TVisualizationControl2D& C) {
  for (int K = 1; K <= 16; ++K) {
    TDrawJob2D Job = MakeJob(static_cast<TDrawItemKind>(K), K == diText ? "text" : "s");
    Job.P1 = RealVector2(-3e9L, 2e9L);
    Job.P2 = RealVector2(5e9L, -7e9L);
    Job.Radius = 4e9L;
    // Cells of two million world units; pens of every width up to the largest.
    Job.Style.PenWidth = K == diColoredPlane                           ? 2000000000
                         : K % 3 == 0 || K == diLine || K == diPolygon ? INT_MAX
                                                                       : 3;
    Job.Style.SizeA = K == diColoredPlane ? 2000000000 : K == diVectorField ? INT_MAX : 2;
    Job.Style.SizeB = 0x00050005;
    Job.Style.Mode = 1;
    Job.Style.FontSize = 1e9L;
    Job.FontSizeInPixels = K % 2 == 0;
    C.AddJob(Job, 0);
  }
}

}  // namespace

TEST(Robustness, ExtremeZoomSkipsOrClipsPositionsBeyond32Bits) {
  auto C = MakeControl(64, 48);
  TKvSet Set = MakeSet({TKvRArray{0, 0, 0x0000FF, 1}, TKvRArray{1, -1, 0x00FF00, -1},
                        TKvRArray{-1e300L, 1e300L, 0xFF0000, 1e300L}, TKvRArray{1e-12L, 0, 1, 1},
                        TKvRArray{std::numeric_limits<TKvR>::infinity(), 0, 5, 5}});
  AnswerWith(*C, Set);
  TKvPM Matrix(3, std::vector<std::uint32_t>(3, 0x00FFFFFF));
  C->OnPixelMatrixRequest = [&](const QString&, PKvPixmap& P) { P = &Matrix; };
  AddEveryKind(*C);
  for (TKvR Half : {1e-15L, 1e-300L, 1e-4000L, 1e300L, 1e4000L}) {
    C->SetView(-Half, Half, -Half * 0.75L, Half * 0.75L);
    C->Redraw();
    C->RenderToBitmap(QSize(100, 30));
  }
  // Views that are not valid paint nothing through Redraw but can still reach PaintJob.
  C->SetView(2, -2, 1, -1);
  for (int K = 1; K <= 16; ++K) C->PaintJob(C->DrawJobs[std::size_t(K)]);
  C->SetView(0, 0, 0, 0);
  for (int K = 1; K <= 16; ++K) C->PaintJob(C->DrawJobs[std::size_t(K)]);
}

TEST(Robustness, ZeroSizeFramesEmptySetsAndSinglePoints) {
  for (QSize Size : {QSize(0, 0), QSize(0, 30), QSize(30, 0), QSize(1, 1)}) {
    auto C = MakeControl(Size.width(), Size.height());
    TKvSet Empty;
    TKvSet One = MakeSet({TKvRArray{0, 0, 0x0000FF, 1}});
    TKvSet* Current = &Empty;
    C->OnPointSetRequest = [&](const QString&, PKvSet& P) { P = Current; };
    TKvPM NoRows;
    C->OnPixelMatrixRequest = [&](const QString&, PKvPixmap& P) { P = &NoRows; };
    AddEveryKind(*C);
    C->Redraw();
    C->PostProcessing = {ppoGreyscale, ppoFlipH};
    C->Present();
    Current = &One;
    C->Redraw();
    C->Present();
    (void)C->CopyFrame();
    C->FitAspect(false);
    C->FitAspect(true);
  }
}

// The owner-drawn job hook: it gets the frame and the pass's map; returning true skips the
// painter's own drawing of that job only, false paints as usual, and the jobs after it are drawn
// over what the owner drew.
TEST_F(PaintTest, PaintJobHookDrawsTheJobsItClaimsAndLeavesTheOthers) {
  FSet = MakeSet({RealVector3(0, 0, kRed), RealVector3(1, 0, kRed)});
  TDrawJob2D Owned = MakeJob(diColoredPointSet, "owned");
  TDrawJob2D Later = MakeJob(diColoredPointSet, "later");
  FControl->AddJob(Owned, 0);
  FControl->AddJob(Later, 0);
  std::vector<QString> seen;
  bool claim = true;
  int mapWidth = 0;
  FControl->OnPaintJob = [&](const QString& Name, QImage& Frame, const TPlotMap& Map) {
    seen.push_back(Name);
    if (Name != QStringLiteral("owned") || !claim) return false;
    mapWidth = Map.Width();
    for (int x = 0; x < Frame.width(); ++x) Frame.setPixel(x, 100, 0xFF00FF00);
    return true;
  };
  FSet = MakeSet({RealVector3(0, 0, kRed)});
  FControl->Redraw();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen[seen.size() - 2], QStringLiteral("owned"));
  EXPECT_EQ(seen.back(), QStringLiteral("later"));
  EXPECT_EQ(mapWidth, 400);
  EXPECT_EQ(At(0, 100), kGreenRGB);  // the owner's drawing
  EXPECT_EQ(At(200, 200), kRedRGB);  // the later job over it
  EXPECT_EQ(CountColour(FControl->Frame(), kGreenRGB), 400);

  claim = false;  // not claimed: painted as before, the owner's line gone
  FControl->Redraw();
  EXPECT_EQ(CountColour(FControl->Frame(), kGreenRGB), 0);
  EXPECT_EQ(At(200, 200), kRedRGB);
}
