// Colour maps and the indicators' scales: the tables' ends and ordering, the cyclic map's
// seam, each indicator's range, and the curves and legend drawn over a picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>

#include "ColourBar.h"
#include "ColourMaps.h"
#include "ManifoldCurves.h"

namespace {

using Analysis::EIndicator;
using ColourMaps::TColourScale;

// Shift 16 selects red, 8 green and 0 blue. The result is a signed int so that Distance can
// subtract two channels either way round.
int Channel(std::uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

// The largest channel difference of two colours.
int Distance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  // Taking the maximum rather than the sum makes each tolerance below a limit per channel: a
  // distance of 5 allows red, green and blue to be off by 5 each.
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(Channel(a, shift) - Channel(b, shift)));
  return d;
}

// A weighted sum of the raw bytes, without undoing gamma. The weights add up to 1, so the result
// runs from 0 to 255: about 21 for 0x440154 and 222 for 0xFDE725. That is enough for comparing
// entries of one table.
double Luma(std::uint32_t rgb) {
  return 0.2126 * Channel(rgb, 16) + 0.7152 * Channel(rgb, 8) + 0.0722 * Channel(rgb, 0);
}

}  // namespace

TEST(ColourMaps, ViridisRunsFromDarkPurpleToYellowGettingLighterAllTheWay) {
  const ColourMaps::TColourTable& table = ColourMaps::Viridis();
  EXPECT_LE(Distance(table.front(), 0x440154), 5) << std::hex << table.front();
  EXPECT_LE(Distance(table.back(), 0xFDE725), 5) << std::hex << table.back();
  for (std::size_t k = 1; k < table.size(); ++k) {
    // lighter over every few entries (rounding to bytes may hold one step back)
    if (k >= 4) {
      EXPECT_GT(Luma(table[k]), Luma(table[k - 4])) << k;
    }
    // Bounding the step between neighbours catches a jump that the lightness test would accept,
    // since a sudden leap to a lighter colour also gets lighter.
    EXPECT_LE(Distance(table[k], table[k - 1]), 6) << k;
  }
}

TEST(ColourMaps, CyclicMapIsSmoothAcrossItsSeam) {
  const ColourMaps::TColourTable& table = ColourMaps::Cyclic();
  // The modulo pairs the last entry with entry 0, so the seam has to meet the same limit as the
  // steps inside the table.
  for (std::size_t k = 0; k < table.size(); ++k)
    EXPECT_LE(Distance(table[k], table[(k + 1) % table.size()]), 6) << k;
  // and it is not one colour
  EXPECT_GT(Distance(table[0], table[128]), 100);
}

TEST(ColourMaps, EachIndicatorMapsItsValuesToTheDocumentedPositions) {
  struct TCase {
    const char* Name;
    EIndicator Indicator;
    int Steps;
    ColourMaps::TDataRange Data;
    double Value, Position;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A default range stands for no data range. Rotation then falls back to the value modulo 1, so
  // 1.25 gives 0.25; a range of one value, 0.3 to 0.3, is handled the same way and -0.25 gives
  // 0.75.
  const ColourMaps::TDataRange none;
  const TCase cases[] = {
      {"fli up to the data's largest value", EIndicator::Fli, 1000, {0, 10}, 5, 0.5},
      {"fli capped at 3 ln(steps)", EIndicator::Fli, 1000, {0, 500}, 3 * std::log(1000.0), 1},
      {"fli above the cap", EIndicator::Fli, 1000, {0, 500}, 400, 1},
      {"fli of regular data spans at least 1", EIndicator::Fli, 1000, {0, 0.25}, 0.5, 0.5},
      {"megno 2 on invariant circles", EIndicator::Megno, 1000, none, 2, 0.25},
      {"megno below 0", EIndicator::Megno, 1000, none, -1, 0},
      {"digits 12 of 16", EIndicator::Digits, 1000, none, 12, 0.75},
      {"rotation at the data's bottom", EIndicator::Rotation, 1000, {0.2, 0.21}, 0.2, 0},
      {"rotation at the data's top", EIndicator::Rotation, 1000, {0.2, 0.21}, 0.21, 0.8},
      {"rotation without a range, mod 1", EIndicator::Rotation, 1000, none, 1.25, 0.25},
      {"rotation of one value, negative", EIndicator::Rotation, 1000, {0.3, 0.3}, -0.25, 0.75},
      {"escape at the first step", EIndicator::Escape, 1000, none, 1, 0},
      {"escape at the last step", EIndicator::Escape, 1000, none, 1000, 1},
      {"escape logarithmic", EIndicator::Escape, 10000, none, 100, 0.5},
  };
  for (const TCase& c : cases) {
    // For Fli the top is the data's maximum, raised to at least 1 and capped at 3 ln(steps), about
    // 20.7 for 1000 steps. Thus 5 of 10 gives 0.5, while 400 with data up to 500 is clamped to 1.
    // Rotation spreads its range over 0 to 0.8, and Escape is logarithmic: ln 100 / ln 10000 =
    // 0.5.
    const TColourScale scale = ColourMaps::IndicatorScale(c.Indicator, c.Steps, c.Data);
    EXPECT_NEAR(scale.Position(c.Value), c.Position, 1e-12) << c.Name;
  }
  // NaN has no position on a scale, so each indicator must map it to the one colour set aside for
  // undefined values.
  for (EIndicator indicator : {EIndicator::Fli, EIndicator::Megno, EIndicator::Digits,
                               EIndicator::Rotation, EIndicator::Escape})
    EXPECT_EQ(ColourMaps::IndicatorScale(indicator, 1000, {0, 5}).Rgb(nan),
              ColourMaps::UndefinedRgb)
        << Analysis::IndicatorName(indicator);
}

TEST(ColourMaps, TicksRunBottomToTopAndMarkACappedTop) {
  // Data up to 500 exceed the cap of about 20.7, so the top colour also stands for larger values
  // and its label has to say so.
  const TColourScale fli = ColourMaps::IndicatorScale(EIndicator::Fli, 1000, {0, 500});
  const std::vector<ColourMaps::TTick> ticks = fli.Ticks();
  ASSERT_EQ(ticks.size(), 5u);
  EXPECT_EQ(ticks.front().Text, "0");
  // rfind with start 0 can match only at the beginning of the text, which makes this a test for
  // the prefix.
  EXPECT_EQ(ticks.back().Text.rfind("\u2265 ", 0), 0u) << ticks.back().Text;

  // A logarithmic scale puts its ticks at the powers of ten, from step 1 up to the 1000 steps
  // given.
  const std::vector<ColourMaps::TTick> escape =
      ColourMaps::IndicatorScale(EIndicator::Escape, 1000, {}).Ticks();
  std::vector<std::string> texts;
  for (const ColourMaps::TTick& tick : escape) texts.push_back(tick.Text);
  EXPECT_EQ(texts, (std::vector<std::string>{"1", "10", "100", "1000"}));
  for (std::size_t k = 1; k < escape.size(); ++k)
    EXPECT_GT(escape[k].Position, escape[k - 1].Position);

  // A narrow range takes the digits that tell its labels apart.
  const std::vector<ColourMaps::TTick> rotation =
      ColourMaps::IndicatorScale(EIndicator::Rotation, 1000, {0.2, 0.2012}).Ticks();
  // Five ticks divide 0.0012 into steps of 0.0003. Three decimals would print 0.2 and 0.2003
  // alike, so four are needed; trailing zeros are dropped, which leaves the first label as "0.2".
  ASSERT_EQ(rotation.size(), 5u);
  EXPECT_EQ(rotation.front().Text, "0.2");
  EXPECT_EQ(rotation[1].Text, "0.2003");
  EXPECT_EQ(rotation.back().Text, "0.2012");
  EXPECT_DOUBLE_EQ(rotation.back().Position, 0.8);
}

TEST(ColourMaps, ColourBarShowsTheTableInThePlotsTopRightCorner) {
  QImage picture(400, 300, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  const QRect box = PaintColourBar(painter, picture.rect(),
                                   ColourMaps::IndicatorScale(EIndicator::Megno, 1000, {}));
  // Painting must be finished before the pixels are read back.
  painter.end();
  EXPECT_TRUE(picture.rect().contains(box));
  // The box has to lie wholly in the right half and in the upper two thirds of the 400 x 300
  // picture.
  EXPECT_GT(box.left(), 200);
  EXPECT_LT(box.bottom(), 200);
  int top = 0, bottom = 0;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      // pixel() also returns an alpha byte, which the mask removes before the colours are
      // compared.
      const std::uint32_t rgb = picture.pixel(x, y) & 0xFFFFFF;
      // Counts pixels close to the table's two end colours. Finding both shows that the bar runs
      // through the whole table, and the tolerance of 8 admits small rounding differences.
      top += Distance(rgb, ColourMaps::Viridis().back()) <= 8;
      bottom += Distance(rgb, ColourMaps::Viridis().front()) <= 8;
    }
  EXPECT_GT(top, 5);
  EXPECT_GT(bottom, 5);
}

TEST(ManifoldCurves, PiecesBreakAtNaNAndLeaveOutSegmentsBeyondThePicture) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // World = pixels; two pieces on the row y = 10, and a segment far beyond the left side.
  const std::vector<Analysis::TCurvePoint> curve = {{5, 10},  {40, 10},   {nan, nan}, {60, 10},
                                                    {95, 10}, {nan, nan}, {-1e9, 50}, {-1e9, 60}};
  QImage picture(100, 100, QImage::Format_RGB32);
  picture.fill(Qt::black);
  QPainter painter(&picture);
  PaintCurve(
      painter, curve, [](double x, double y) { return QPointF(x, y); }, QRectF(picture.rect()),
      Qt::red, 1);
  painter.end();
  // A threshold instead of pure red, so that a pixel only partly covered by the pen still counts.
  auto red = [&](int x, int y) { return qRed(picture.pixel(x, y)) > 100; };
  EXPECT_TRUE(red(20, 10));
  EXPECT_TRUE(red(80, 10));
  EXPECT_FALSE(red(50, 10));  // the break
  int lit = 0;
  // Rows up to 12 are left out because the line on row 10 is lit there. Anything red further down
  // could come only from the segment at x = -1e9.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) lit += y > 12 && red(x, y);
  EXPECT_EQ(lit, 0);
}

TEST(ManifoldCurves, AMillionPointsInAThousandPixelViewGiveAFewThousandSegments) {
  // A circle of radius 400 pixels through a million points, and the same circle cut at a NaN.
  constexpr int kPoints = 1000000;
  // One point more than kPoints, so that k = kPoints returns to the starting angle and closes the
  // circle.
  std::vector<Analysis::TCurvePoint> curve(kPoints + 1);
  for (int k = 0; k <= kPoints; ++k) {
    const double t = 2 * M_PI * k / kPoints;
    curve[std::size_t(k)] = {500 + 400 * std::cos(t), 500 + 400 * std::sin(t)};
  }
  const auto identity = [](double x, double y) { return QPointF(x, y); };
  const QRectF picture(0, 0, 1000, 1000);
  // Input points are about 0.0025 pixels apart, so thinning has to drop most of them. Steps below
  // 1.5 pixels along a length of 2513 still need more than 1675 points, well inside the bounds
  // checked next.
  const std::vector<QPolygonF> pieces = CurvePieces(curve, identity, picture, 1.5);
  ASSERT_EQ(pieces.size(), 1u);
  const QPolygonF& circle = pieces.front();
  EXPECT_LT(circle.size(), 6000);  // 2513 pixels long
  EXPECT_GT(circle.size(), 1000);
  // It starts and ends where the curve does, and every point kept lies on it.
  EXPECT_EQ(circle.first(), QPointF(900, 500));
  // The last point comes from sin(2 pi), which is not exactly 0 in floating point, so the end is
  // compared with a tolerance while the start is exact.
  EXPECT_NEAR(circle.last().x(), 900, 1e-9);
  EXPECT_NEAR(circle.last().y(), 500, 1e-6);
  for (const QPointF& p : circle) EXPECT_NEAR(std::hypot(p.x() - 500, p.y() - 500), 400, 1e-6);
  // No step between points kept is longer than a pixel and a half: nothing of the curve is
  // cut short.
  for (qsizetype k = 1; k < circle.size(); ++k) {
    const QPointF d = circle[k] - circle[k - 1];
    EXPECT_LT(std::hypot(d.x(), d.y()), 1.5);
  }

  // The NaN replaces the point opposite the start, so both halves remain as pieces.
  curve[kPoints / 2] = {std::nan(""), std::nan("")};
  EXPECT_EQ(CurvePieces(curve, identity, picture, 1.5).size(), 2u);
  // Zoomed in so that a thousandth of the circle shows: only that part is kept.
  const auto zoomed = [](double x, double y) { return QPointF((x - 900) * 1000, (y - 500) * 1000); };
  std::size_t kept = 0;
  for (const QPolygonF& piece : CurvePieces(curve, zoomed, QRectF(-500, -500, 1000, 1000), 1.5))
    kept += std::size_t(piece.size());
  EXPECT_LT(kept, 6000u);
  EXPECT_GT(kept, 100u);
}
