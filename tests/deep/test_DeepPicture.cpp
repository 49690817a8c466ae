// Deep pictures are the main window's pictures: pixel for pixel what the plot's painter draws
// from the stored set (the axes, the set "henon", the picked orbits "orbit", here none, over
// black), over a table of views, sizes, angles and lengths.
#include <gtest/gtest.h>

#include <QImage>
#include <ostream>
#include <string>
#include <vector>

#include "DeepPicture.h"
#include "DeepRenderer.h"
#include "DeepTestSupport.h"
#include "DrawJobs.h"
#include "IndexCompose.h"
#include "OrbitGrid.h"
#include "PlotItems.h"
#include "PlotMap.h"
#include "PlotPainter.h"

namespace {

TDrawJob2D Job(const char* Name, TDrawItemKind Kind) {
  TDrawJob2D job{};
  job.Name = QString::fromLatin1(Name);
  job.Kind = Kind;
  return job;
}

// The picture as the program draws it from the stored set: the grid's set computed whole and
// painted by the plot painter with the window's job list.
QImage StoredPicture(const TDeepParams& p, bool Axes) {
  TKvSet set, noOrbits;
  TOrbitGrid grid(p.Length, p.Clip ? &p.Clip->TopLeft : nullptr);
  grid.SetColourSeed(p.Seed);
  EXPECT_TRUE(grid.Run(
      2, [] { return false; }, [](int) {}, set.RealVectors));

  TPlotItems items;
  items.XAxis = DefaultAxisStyle2D();
  items.YAxis = DefaultAxisStyle2D();
  items.DrawJobs.resize(1);
  if (Axes) items.DrawJobs.push_back(Job("Coordinate axes", diAxes));
  items.DrawJobs.push_back(Job("henon", diColoredPointSet));
  items.DrawJobs.push_back(Job("orbit", diColoredPointSet));
  items.OnPointSetRequest = [&](const QString& name, PKvSet& pointSet) {
    pointSet = name == QLatin1String("henon") ? &set : &noOrbits;
  };
  QImage picture(p.Width, p.Height, QImage::Format_RGB32);
  picture.fill(0xFF000000u);
  const TPlotMap map(MakeViewState2D(p.View[0], p.View[1], p.View[2], p.View[3]), p.Width,
                     p.Height);
  TPlotPainter painter;
  for (const TDrawJob2D& job : items.DrawJobs) painter.PaintJob(picture, map, items, job);
  painter.Release();
  return picture;
}

struct TPictureCase {
  std::string Name;
  double Angle;
  int Length;
  int Width, Height;
  std::array<TKvR, 4> View;  // XMIN, XMAX, YMIN, YMAX; all zero: the fitted default view
  bool Axes;
  bool Clipped = false;
};

void PrintTo(const TPictureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class DeepPictureTest : public ::testing::TestWithParam<TPictureCase> {};

TEST_P(DeepPictureTest, IsTheStoredSetsPicture) {
  const TPictureCase& c = GetParam();
  TDeepParams params = DeepParams(c.Angle, c.Length, c.Width, c.Height);
  if (c.View != std::array<TKvR, 4>{}) params.View = c.View;
  if (c.Clipped) params.Clip = TDeepClip{{-0.5, 0.8}, {0.9, -0.3}};
  const TDeepPart part = Render(params, 3);
  const QImage deep = DeepPicture(part, c.Axes);
  const QImage stored = StoredPicture(params, c.Axes);

  ASSERT_EQ(deep.size(), stored.size());
  int differing = 0, firstX = -1, firstY = -1, orbitPixels = 0;
  for (int y = 0; y < deep.height(); ++y)
    for (int x = 0; x < deep.width(); ++x) {
      if (deep.pixel(x, y) != stored.pixel(x, y) && differing++ == 0) {
        firstX = x;
        firstY = y;
      }
      orbitPixels += part.Buffers.Index[std::size_t(y) * deep.width() + x] >= 0;
    }
  EXPECT_EQ(differing, 0) << "first at (" << firstX << ", " << firstY << ")";
  // Each picture shows orbits (bar the empty ones), so the comparison means something; the
  // escape marker is no point of an orbit, and its view stays empty.
  if (c.Length > 0 && c.Width > 0) {
    if (std::string(c.Name) == "EscapeMarker") {
      EXPECT_EQ(orbitPixels, 0);
    } else {
      EXPECT_GT(orbitPixels, 0);
    }
  }
}

// Pixel edges at multiples of 1/50 in x and y: 100 pixels over [−1.01, 0.99]. At α = 0 an orbit
// keeps its start's x, a multiple of 1/50, so every point lies on a vertical pixel edge.
constexpr std::array<TKvR, 4> kEdgeView = {-1.01L, 0.99L, -1.01L, 0.99L};
// One island of a chain in the chaotic layer around the five large islands of the map at
// α = 1.3284 (cos α ≈ 0.24), a hundredth of the default view wide.
constexpr std::array<TKvR, 4> kIslandView = {0.72L, 0.75L, 0.151L, 0.171L};
// The escape marker (−1000, −1000) in the middle of the picture: the escaping orbit of the
// highest index shows there.
constexpr std::array<TKvR, 4> kMarkerView = {-1000.5L, -999.5L, -1000.5L, -999.5L};
// x increasing to the left: the painter's literal conversions instead of its fast maps.
constexpr std::array<TKvR, 4> kMirroredView = {1.5L, -1.5L, -1.5L, 1.5L};

INSTANTIATE_TEST_SUITE_P(
    Views, DeepPictureTest,
    ::testing::Values(
        TPictureCase{"DefaultWithAxes", kHalfPi, 300, 400, 300, {}, true},
        TPictureCase{"DefaultWide", kHalfPi, 60, 1280, 720, {}, false},
        TPictureCase{"DefaultTiny", kHalfPi, 300, 7, 5, {}, true},
        TPictureCase{"IslandChain", 1.3284, 3000, 300, 200, kIslandView, false},
        TPictureCase{"IslandChainWithAxes", 1.3284, 3000, 150, 100, kIslandView, true},
        TPictureCase{"EdgesAtFiftieths", 0, 200, 100, 100, kEdgeView, false},
        TPictureCase{"EdgesAtFiftiethsTurned", kHalfPi, 200, 100, 100, kEdgeView, true},
        TPictureCase{"Clipped", 1.3284, 300, 320, 240, {}, true, true},
        TPictureCase{"Length0", kHalfPi, 0, 64, 48, {}, true},
        TPictureCase{"Length1", 2.0, 1, 64, 48, {}, false},
        TPictureCase{"EscapeMarker", kHalfPi, 50, 9, 9, kMarkerView, false},
        TPictureCase{"Mirrored", 1.3284, 200, 120, 120, kMirroredView, false},
        TPictureCase{"NoPixels", kHalfPi, 10, 0, 30, {-1, 1, -1, 1}, true}),
    [](const auto& info) { return info.param.Name; });

// The orbits laid over a frame later, as the window does with a picture computed on another
// thread, paint what composing them into the frame does, shaded or not.
TEST(DeepPicture, AnOverlayLaidOverAFrameIsTheComposedFrame) {
  for (const bool shaded : {false, true}) {
    TDeepParams params = DeepParams(1.3284, 300, 160, 90);
    params.Shading = shaded;
    params.Clip = TDeepClip{{-0.4, 0.6}, {0.7, -0.2}};  // pixels outside the orbits
    const TDeepPart part = Render(params, 1);
    QImage frame = DeepBackground(params, true);
    frame.setPixel(5, 5, 0xFF123456u);  // something already drawn where no orbit is
    QImage expected = frame.copy();
    ComposeDeepPart(part, expected);
    const QImage overlay = DeepOverlay(part);
    ASSERT_EQ(overlay.format(), QImage::Format_ARGB32_Premultiplied);
    DrawDeepOverlay(overlay, frame);
    EXPECT_EQ(frame, expected) << shaded;
    EXPECT_NE(frame, DeepBackground(params, true));
  }
  QImage other(3, 3, QImage::Format_RGB32);
  EXPECT_THROW(DrawDeepOverlay(QImage(4, 3, QImage::Format_ARGB32_Premultiplied), other),
               std::invalid_argument);
}

// Shading darkens a pixel by its count against the frame's largest; unreached pixels and
// numbers beyond the colour table keep the frame's pixel.
TEST(DeepPicture, ShadingScalesByTheLogarithmOfTheCount) {
  TIndexBuffers buffers = MakeIndexBuffers(4, 1, true);
  buffers.Index = {0, 1, -1, 7};
  buffers.Hits = {3, 1, 0, 5};
  const TColor colours[] = {0x0004C8FFu, 0x00FF6402u};  // blue 4, green 200, red 255; …
  QImage frame(4, 1, QImage::Format_RGB32);
  frame.fill(0xFF102030u);
  ComposeIndexPicture(buffers, colours, 2, false, frame);
  EXPECT_EQ(frame.pixel(0, 0), 0xFFFFC804u);
  EXPECT_EQ(frame.pixel(1, 0), 0xFF0264FFu);
  EXPECT_EQ(frame.pixel(2, 0), 0xFF102030u);
  EXPECT_EQ(frame.pixel(3, 0), 0xFF102030u);

  // nmax = 5 here; make the counted pixels' largest count 3 to get round factors.
  buffers.Hits[3] = 0;
  ComposeIndexPicture(buffers, colours, 2, true, frame);
  EXPECT_EQ(frame.pixel(0, 0), 0xFFFFC804u);  // the largest count: unchanged
  // Count 1 of 3: 0.25 + 0.75 · ln 2 / ln 4 = 0.625: 2 → 1.25 → 1, 100 → 62.5 → 62 (ties to
  // even), 255 → 159.375 → 159.
  EXPECT_EQ(frame.pixel(1, 0), 0xFF013E9Fu);
  EXPECT_THROW(ComposeIndexPicture(MakeIndexBuffers(4, 1, false), colours, 2, true, frame),
               std::invalid_argument);
}

}  // namespace
