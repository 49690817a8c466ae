#include <gtest/gtest.h>

#include <QImage>
#include <QProgressBar>

#include "StatusBar.h"

namespace {

// The bar as a user sees it, in a window of the given width.
QImage Picture(TStatusBar& Bar, int Width) {
  Bar.resize(Width, TStatusBar::kHeight);
  return Bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Whether any pixel of the columns [Left, Right] differs from the bar's background.
bool Painted(const QImage& Image, int Left, int Right, QRgb Background) {
  for (int y = 0; y < Image.height(); ++y)
    for (int x = Left; x <= Right && x < Image.width(); ++x)
      if (Image.pixel(x, y) != Background) return true;
  return false;
}

TEST(StatusBar, PanelsLieSideBySideAtTheirWidthsWhateverTheBarsWidth) {
  TStatusBar bar;
  bar.resize(700, TStatusBar::kHeight);
  const QRect expected[] = {QRect(0, 0, 100, 19),   QRect(100, 0, 200, 19), QRect(300, 0, 100, 19),
                            QRect(400, 0, 100, 19), QRect(500, 0, 50, 19),  QRect(550, 0, 150, 19)};
  for (int i = 0; i < TStatusBar::kPanelCount; ++i) EXPECT_EQ(bar.PanelRect(i), expected[i]) << i;
  EXPECT_EQ(bar.height(), 19);
  // The progress bar covers panel 2 inside its divider.
  EXPECT_EQ(bar.ProgressBar()->geometry(), QRect(300, 1, 99, 17));
}

// In a window 420 pixels wide a long text stays in its panel and the panels are divided.
TEST(StatusBar, EachPanelKeepsItsTextWithinItsWidth) {
  TStatusBar bar;
  const QRgb background = Picture(bar, 420).pixel(50, 9);
  bar.SetMemory(1234567, 12345);
  EXPECT_EQ(bar.PanelText(0), QStringLiteral("1234567 MB (12345)"));
  bar.SetCoordinates(-0.25, 1e40);
  const QImage picture = Picture(bar, 420);
  for (int divider : {99, 299, 399}) {
    EXPECT_TRUE(Painted(picture, divider, divider, background)) << divider;
    EXPECT_FALSE(Painted(picture, divider + 1, divider + 1, background)) << divider + 1;
  }
  EXPECT_TRUE(Painted(picture, 100, 298, background));   // the coordinates
  EXPECT_FALSE(Painted(picture, 300, 398, background));  // panel 2 is empty
  EXPECT_FALSE(Painted(picture, 400, 419, background));  // and so is panel 3

  // "Done" lies in the middle of panel 2, within it.
  bar.HideProgress();
  const QImage done = Picture(bar, 420);
  EXPECT_TRUE(Painted(done, 330, 370, background));
  EXPECT_FALSE(Painted(done, 300, 302, background));
}

// The single message covers the panels and the progress bar until it is emptied; Qt's own
// temporary messages change nothing.
TEST(StatusBar, TheSingleMessageModeHidesThePanelsUntilEmptied) {
  TStatusBar bar;
  bar.resize(600, 19);
  bar.show();
  bar.ShowProgress();
  EXPECT_TRUE(bar.ProgressBar()->isVisible());
  bar.SetSimpleText(QStringLiteral("Click the point"));
  EXPECT_TRUE(bar.IsSimple());
  EXPECT_FALSE(bar.ProgressBar()->isVisible());
  bar.showMessage(QString());
  bar.clearMessage();
  bar.showMessage(QStringLiteral("tip"));
  EXPECT_EQ(bar.SimpleText(), QStringLiteral("Click the point"));
  bar.SetSimpleText(QString());
  EXPECT_FALSE(bar.IsSimple());
  EXPECT_TRUE(bar.ProgressBar()->isVisible());
}

TEST(StatusBar, ProgressAndLowResIndicator) {
  TStatusBar bar;
  bar.ShowProgress();
  EXPECT_TRUE(bar.ProgressShown());
  EXPECT_FALSE(bar.ProgressError());
  EXPECT_EQ(bar.PanelText(2), QString());
  EXPECT_EQ(bar.ProgressBar()->maximum(), 100);
  bar.SetProgressError();
  EXPECT_TRUE(bar.ProgressError());
  EXPECT_NE(bar.ProgressBar()->palette().color(QPalette::Highlight),
            bar.palette().color(QPalette::Highlight));
  bar.HideProgress();
  EXPECT_FALSE(bar.ProgressShown());
  EXPECT_EQ(bar.PanelText(2), QStringLiteral("Done"));
  bar.ShowProgress();  // a new computation: normal look again
  EXPECT_FALSE(bar.ProgressError());
  EXPECT_EQ(bar.ProgressBar()->palette().color(QPalette::Highlight),
            bar.palette().color(QPalette::Highlight));

  bar.SetLowResIndicator(true, true);
  EXPECT_EQ(bar.PanelText(3), QStringLiteral("Low-res"));
  bar.SetLowResIndicator(false, false);
  EXPECT_EQ(bar.PanelText(3), QString());
}

// How a computation ended stays in panel 2 until the next one starts; panel 2 widens for a text
// that does not fit its 100 pixels, and the panels right of it move along.
TEST(StatusBar, PanelTwoTellsHowTheLastComputationEnded) {
  using TOutcome = TStatusBar::TOutcome;
  const struct {
    TOutcome Outcome;
    const char* Text;
  } cases[] = {{TOutcome::Done, "Done"},
               {TOutcome::Aborted, "Aborted"},
               {TOutcome::OutOfMemory, "Stopped: not enough memory"},
               {TOutcome::Cleared, "Cleared"}};
  TStatusBar bar;
  bar.resize(1104, TStatusBar::kHeight);
  for (const auto& c : cases) {
    bar.ShowProgress();
    EXPECT_EQ(bar.PanelText(2), QString());
    bar.HideProgress(c.Outcome);
    EXPECT_EQ(bar.PanelText(2), QString::fromUtf8(c.Text));
    const QRect panel = bar.PanelRect(2);
    EXPECT_GE(panel.width(), 100);
    EXPECT_LE(bar.fontMetrics().horizontalAdvance(bar.PanelText(2)), panel.width() - 8) << c.Text;
    EXPECT_EQ(bar.PanelRect(3).left(), panel.right() + 1);
  }
  bar.ShowProgress();  // the bar lies over panel 2 at its own width again
  EXPECT_EQ(bar.PanelRect(2), QRect(300, 0, 100, 19));
}

// The angle reads back as it was typed (up to 15 digits), with its cosine.
TEST(StatusBar, PanelFiveTellsTheAngleItsCosineAndTheOrbitLength) {
  TStatusBar bar;
  bar.SetMap(1.5707963267948966, 2000);
  EXPECT_EQ(bar.PanelText(5),
            QString::fromUtf8("α = 1.5707963267949 rad (90°), cos α = 0, orbit length 2,000"));
  bar.SetMap(1.3284304, 2000);
  EXPECT_TRUE(bar.PanelText(5).startsWith(QString::fromUtf8("α = 1.3284304 rad (76.11")));
  EXPECT_TRUE(bar.PanelText(5).contains(QString::fromUtf8("cos α = 0.24000")));
}

// Neighbouring pixels of a deep view read apart; the panel widens for the decimals.
TEST(StatusBar, TheCoordinatesHaveTheDecimalsThePixelNeeds) {
  TStatusBar bar;
  bar.resize(1104, 19);
  bar.SetCoordinates(0.5, 0.25);
  EXPECT_EQ(bar.PanelText(1), QStringLiteral("(0.5000, 0.2500)"));
  EXPECT_EQ(bar.PanelRect(1).width(), 200);
  struct TCase {
    long double Width;  // of a view 1000 pixels wide
    int Decimals;
  };
  for (const TCase c : {TCase{3, 4}, TCase{2e-5L, 8}, TCase{1e-12L, 15}}) {
    const long double pixel = c.Width / 1000, x = 0.5696L, y = 0.1622L;
    bar.SetCoordinates(x, y, pixel);
    const QString first = bar.PanelText(1);
    bar.SetCoordinates(x + pixel, y + pixel, pixel);
    const QString second = bar.PanelText(1);
    EXPECT_NE(first, second) << double(c.Width);
    EXPECT_EQ(first.section(QLatin1Char(','), 0, 0).section(QLatin1Char('.'), 1).size(),
              c.Decimals)
        << first.toStdString();
    EXPECT_LE(bar.fontMetrics().horizontalAdvance(second) + 6, bar.PanelRect(1).width());
  }
}

}  // namespace
