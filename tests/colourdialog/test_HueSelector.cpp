// The hue strip, and through it what the three strips share: gradient, marker, writers,
// mouse rules and the popup menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <typeinfo>

#include "ControlTestSupport.h"
#include "HueSelector.h"

namespace {

// Samples the row at half height; the image must not be null and X must lie inside it.
QRgb Column(const QImage& Image, int X) { return Image.pixel(X, Image.height() / 2); }

// Columns whose pixels differ between two pictures of the strip.
std::vector<int> ChangedColumns(const QImage& A, const QImage& B) {
  // Walks the width of A, so B has to be at least as wide. The result is in ascending order, which
  // lets a test compare it with a literal list.
  std::vector<int> columns;
  for (int x = 0; x < A.width(); ++x)
    if (Column(A, x) != Column(B, x)) columns.push_back(x);
  return columns;
}

class HueStrip : public ::testing::Test {
 protected:
  void SetUp() override {
    strip.resize(120, 14);
    strip.SetHSV(THSV{0, 1, 1});
    ShowAndSettle(strip);
    // Connected after the first colour is set and the strip is shown, so the count starts at 0 for
    // the test body.
    strip.OnChange = [this](QObject* sender) {
      EXPECT_EQ(sender, &strip);
      ++changes;
    };
  }
  THueSelector strip;
  int changes = 0;
};

TEST_F(HueStrip, ColumnsAccumulateTheStepAndTheMarkerSitsAtTheRoundedColumn) {
  strip.SetHue(90);  // step 3: column 30
  const QImage& image = strip.SurfaceImage();
  double hue = 0;
  for (int x = 0; x < 120; ++x, hue += 3.0) {
    // The surface is compared as opaque pixels, so the alpha byte is added to what ColorToPixel
    // returns. Column 30 holds the marker instead of its gradient colour.
    const QRgb want =
        x == 30 ? 0xFF000000u : (ColorToPixel(HSVToColor(THSV{hue, 1, 1})) | 0xFF000000u);
    ASSERT_EQ(Column(image, x), want) << "column " << x;
  }
  EXPECT_EQ(strip.MarkerColor(), QColor(Qt::black));  // Value 1 > 0.5
}

TEST_F(HueStrip, HueOf360PutsTheMarkerJustOutside) {
  // 360 / 3 gives column 120, one past the last column 119, so the whole gradient stays free of
  // black.
  strip.SetHue(360);
  for (int x = 0; x < 120; ++x) EXPECT_NE(Column(strip.SurfaceImage(), x), 0xFF000000u) << x;
}

TEST_F(HueStrip, OwnCoordinateRedrawsOnlyTheOldAndNewMarkerColumns) {
  strip.SetHue(30);
  // A deep copy, so that drawing the next marker cannot alter the picture it is compared with.
  const QImage before = strip.SurfaceImage().copy();
  strip.SetHue(60);
  EXPECT_EQ(ChangedColumns(before, strip.SurfaceImage()), (std::vector<int>{10, 20}));
  // The old marker column is painted over with the colour of the triple before the change.
  EXPECT_EQ(Column(strip.SurfaceImage(), 10),
            ColorToPixel(HSVToColor(THSV{30, 1, 1})) | 0xFF000000u);
}

TEST_F(HueStrip, WritingTheStoredValuesDrawsNothing) {
  strip.SetHue(45);
  // Lets the paints caused by the first write finish before the counter starts.
  Settle();
  TPaintCounter paints(strip);
  // Qt gives an image a new cache key when it is modified, so an equal key shows that the surface
  // was not redrawn, even without a paint event.
  const qint64 key = strip.SurfaceImage().cacheKey();
  strip.SetHue(45);
  strip.SetSaturation(1);
  strip.SetValue(1);
  strip.SetHSV(THSV{45, 1, 1});
  Settle();
  EXPECT_EQ(paints.Count, 0);
  EXPECT_EQ(strip.SurfaceImage().cacheKey(), key);
}

TEST_F(HueStrip, OnlyTheLeftButtonSelectsAndConfines) {
  Press(strip, QPoint(40, 5), Qt::RightButton);
  EXPECT_EQ(strip.Hue(), 0);
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(strip.Confinement().Active());
  Press(strip, QPoint(40, 5));
  // Column 40 at 3 degrees per column is hue 120.
  EXPECT_EQ(strip.Hue(), 120);
  EXPECT_TRUE(strip.Confinement().Active());
  Drag(strip, QPoint(500, 5));  // clamped to 360
  EXPECT_EQ(strip.Hue(), 360);
  Drag(strip, QPoint(-20, 5));
  EXPECT_EQ(strip.Hue(), 0);
  Drag(strip, QPoint(-30, 5));  // unchanged, still reported
  // One report for the left press and one for each of the three drags; the right press added none.
  EXPECT_EQ(changes, 4);
  Hover(strip, QPoint(10, 5));  // a move without the left button ends the confinement
  EXPECT_FALSE(strip.Confinement().Active());
  EXPECT_EQ(strip.Hue(), 0);
  Release(strip, QPoint(10, 5));
}

// Sends the events in the order of a real double click: press, release, double click, release.
// Only the first press selects, giving hue 20 * 3 = 60 and the single change; a second selection
// at column 50 would have replaced hue 10 by 150.
TEST_F(HueStrip, DoubleClickChangesOnceAndIgnoresItsOwnPress) {
  int doubleClicks = 0;
  strip.OnDblClick = [&](QObject*) { ++doubleClicks; };
  Press(strip, QPoint(20, 5));
  Release(strip, QPoint(20, 5));
  strip.SetHue(10);  // so that a second selection would show
  DoubleClick(strip, QPoint(50, 5));
  Release(strip, QPoint(50, 5));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(strip.Hue(), 10);
  EXPECT_FALSE(strip.IgnoreNextPress());
  Press(strip, QPoint(50, 5));  // the next press acts again
  EXPECT_EQ(strip.Hue(), 150);
  Release(strip, QPoint(50, 5));
}

TEST_F(HueStrip, MenuOfNamedHuesWritesTheHueAndReports) {
  const QList<QAction*> items = strip.PopupMenu()->actions();
  ASSERT_EQ(items.size(), 7);
  const char* captions[] = {"Red", "Yellow", "Green", "Aqua", "Blue", "Fuchsia", "Red"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(items[i]->text(), QString::fromLatin1(captions[i]));
    EXPECT_EQ(items[i]->data().toInt(), 60 * i);
  }
  // Item 4 carries 60 * 4 = 240. The last item carries 360, so both ends of the strip are named
  // Red.
  items[4]->trigger();
  EXPECT_EQ(strip.Hue(), 240);
  EXPECT_EQ(changes, 1);
  // A sender that is no menu action must end in std::bad_cast.
  QObject stranger;
  EXPECT_THROW(strip.HueMenuItemClick(&stranger), std::bad_cast);
}

// With no width there is no finite step of 360 / width. Writing a hue and clicking must still
// return normally and leave the surface null.
TEST(HueStripSize, ZeroWidthDrawsNoColumns) {
  THueSelector strip;
  strip.resize(0, 10);
  ShowAndSettle(strip);
  strip.SetHue(100);
  Press(strip, QPoint(0, 0));
  Release(strip, QPoint(0, 0));
  EXPECT_TRUE(strip.SurfaceImage().isNull());
}

}  // namespace
