// The device pixels of the custom-drawn controls: the raster arithmetic across ratios, and
// the maps and strips as the screen of this run shows them. The DevicePixels tests hold at
// any ratio; the suite runs them at 1 and again with QT_SCALE_FACTOR 2, 1.5 and 1.25, and
// DeviceRatioChange on two screens of different ratios.
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cmath>
#include <set>
#include <string>

#include "ColorContainer.h"
#include "ControlTestSupport.h"
#include "DeviceRaster.h"
#include "HSColorMap.h"
#include "HueSelector.h"
#include "SVColorMap.h"
#include "ValueSelector.h"
#include "clrDlgFrm.h"

namespace {

// ---- The arithmetic, a table across ratios -------------------------------------------------

struct TRasterCase {
  const char* Name;
  double Ratio;
  int Offset, Width;
};

class RasterAcrossRatios : public ::testing::TestWithParam<TRasterCase> {};

// Every device pixel of the window that the widget owns, handed on by Qt as a logical
// position (d / r, less the widget's offset), comes back as the same pixel; the first gives
// column 0 and the last the final column.
TEST_P(RasterAcrossRatios, EveryOwnedDevicePixelComesBackFromItsLogicalPosition) {
  const TRasterCase c = GetParam();
  const TDeviceRaster raster =
      DeviceRasterFor(QPoint(c.Offset, c.Offset), QSize(c.Width, 7), c.Ratio);
  const int origin = qRound(c.Offset * c.Ratio);
  const int end = qRound((c.Offset + c.Width) * c.Ratio);
  ASSERT_EQ(raster.Size.width(), end - origin);
  if (std::floor(c.Offset * c.Ratio) == c.Offset * c.Ratio) {
    EXPECT_EQ(raster.Size.width(), qRound(c.Width * c.Ratio));
  }
  EXPECT_LE(std::abs(raster.Size.width() - c.Width * c.Ratio), 1.0);
  for (int d = origin - 3; d < end + 3; ++d) {
    const double logical = d / c.Ratio - c.Offset;
    ASSERT_EQ(raster.PixelAt(QPointF(logical, logical)), QPoint(d - origin, d - origin))
        << "device pixel " << d;
  }
  // The logical rectangle of a device column covers it.
  for (int column = 0; column < raster.Size.width(); ++column) {
    const QRect logical = raster.LogicalRect(QRect(column, 0, 1, 1));
    EXPECT_LE((logical.left() + c.Offset) * c.Ratio, origin + column + 0.5);
    EXPECT_GE((logical.right() + 1 + c.Offset) * c.Ratio, origin + column + 0.5);
  }
  EXPECT_EQ(raster.LineWidth(), std::max(1, qRound(c.Ratio)));
}

INSTANTIATE_TEST_SUITE_P(Table, RasterAcrossRatios,
                         ::testing::Values(TRasterCase{"One", 1, 3, 11},
                                           TRasterCase{"Two", 2, 3, 11},
                                           TRasterCase{"OneAndAHalfEvenPlace", 1.5, 2, 11},
                                           TRasterCase{"OneAndAHalfOddPlace", 1.5, 1, 11},
                                           TRasterCase{"OneAndAQuarter", 1.25, 1, 10},
                                           TRasterCase{"OneAndAQuarterHalfway", 1.25, 2, 10},
                                           TRasterCase{"OneAndThreeQuarters", 1.75, 3, 11},
                                           TRasterCase{"Three", 3, 5, 7}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(Raster, EmptyWidgetOwnsNoPixels) {
  EXPECT_TRUE(DeviceRasterFor(QPoint(1, 1), QSize(0, 9), 1.5).Size.isEmpty());
  EXPECT_TRUE(
      DeviceRasterFor(QPoint(1, 1), QSize(0, 9), 1.5).NewImage(QImage::Format_RGB32).isNull());
}

// ---- The controls on the screen of this run ------------------------------------------------

void SendMouseAt(QWidget& Widget, QEvent::Type Type, QPointF Pos, Qt::MouseButtons Buttons) {
  const Qt::MouseButton button = Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
  QMouseEvent event(Type, Pos, Pos, Widget.mapToGlobal(Pos), button, Buttons, Qt::NoModifier);
  QApplication::sendEvent(&Widget, &event);
}

// The logical position in a control that Qt hands on for device pixel (Column, Row) of the
// control's raster.
QPointF LogicalOf(const TDeviceRaster& Raster, int Column, int Row) {
  const double r = Raster.Ratio;
  return QPointF((qRound(Raster.Offset.x() * r) + Column) / r - Raster.Offset.x(),
                 (qRound(Raster.Offset.y() * r) + Row) / r - Raster.Offset.y());
}

// A window with the two maps and two strips at odd places, so that at a ratio of 1.5 they
// start half-way into a device pixel.
class DevicePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(240, 100);
    sv->setGeometry(3, 5, 101, 41);
    hs->setGeometry(111, 4, 90, 30);
    hue->setGeometry(1, 51, 121, 14);
    value->setGeometry(2, 70, 99, 9);
    sv->SetHSV(THSV{0, 0.4, 0.7});
    hs->SetHSV(THSV{200, 0.3, 0.9});
    hue->SetHSV(THSV{90, 1, 1});
    value->SetHSV(THSV{30, 0.5, 0.25});
    ShowAndSettle(window);
    ratio = window.devicePixelRatioF();
  }
  // What the window shows, one pixel per device pixel.
  QImage Screen() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
  // The part of Shot that a control of Raster owns.
  static QImage Owned(const QImage& Shot, const TDeviceRaster& Raster) {
    const QPoint at(qRound(Raster.Offset.x() * Raster.Ratio),
                    qRound(Raster.Offset.y() * Raster.Ratio));
    return Shot.copy(QRect(at, Raster.Size)).convertToFormat(QImage::Format_RGB32);
  }
  static QImage Plain(const QImage& Image) {
    QImage copy = Image.convertToFormat(QImage::Format_RGB32);
    copy.setDevicePixelRatio(1);
    return copy;
  }

  QWidget window;
  TSVColorMap* sv = new TSVColorMap(&window);
  THSColorMap* hs = new THSColorMap(&window);
  THueSelector* hue = new THueSelector(&window);
  TValueSelector* value = new TValueSelector(&window);
  double ratio = 1;
};

TEST_F(DevicePixels, ImagesHaveTheDevicePixelsAndTheScreenShowsThemOneToOne) {
  const QImage shot = Screen();
  ASSERT_EQ(shot.width(), qRound(240 * ratio));
  struct TShown {
    QWidget* Control;
    TDeviceRaster Raster;
    QImage Image;
  } shown[] = {{sv, sv->Raster(), sv->FrameImage()},
               {hs, hs->Raster(), hs->FrameImage()},
               {hue, hue->Raster(), hue->SurfaceImage()},
               {value, value->Raster(), value->SurfaceImage()}};
  for (const TShown& s : shown) {
    SCOPED_TRACE(s.Control->metaObject()->className());
    EXPECT_EQ(s.Raster, DeviceRasterOf(*s.Control));
    EXPECT_EQ(s.Raster.Ratio, ratio);
    EXPECT_EQ(s.Image.devicePixelRatio(), ratio);
    EXPECT_EQ(s.Image.size(), s.Raster.Size);
    EXPECT_LE(std::abs(s.Image.width() - s.Control->width() * ratio), 1.0);
    EXPECT_LE(std::abs(s.Image.height() - s.Control->height() * ratio), 1.0);
    EXPECT_EQ(Owned(shot, s.Raster), Plain(s.Image));
  }
}

TEST_F(DevicePixels, GradientsHaveDetailAtDeviceResolution) {
  // The bottom row of the SV map at hue 0: one colour per device column.
  const QImage& gradient = sv->GradientImage();
  std::set<QRgb> colours;
  for (int x = 0; x < gradient.width(); ++x)
    colours.insert(gradient.pixel(x, gradient.height() - 1));
  EXPECT_EQ(int(colours.size()), gradient.width());
  EXPECT_GE(gradient.width(), std::floor(101 * ratio));
  // Down the left column the value grows with every device row.
  std::set<QRgb> rows;
  for (int y = 0; y < gradient.height(); ++y) rows.insert(gradient.pixel(0, y));
  EXPECT_EQ(int(rows.size()), gradient.height());
  // The hue strip: neighbouring device columns differ.
  const QImage& strip = hue->SurfaceImage();
  int differ = 0;
  for (int x = 1; x < strip.width(); ++x) differ += strip.pixel(x, 0) != strip.pixel(x - 1, 0);
  EXPECT_GE(differ, strip.width() - 1 - 2 * hue->Raster().LineWidth());
}

TEST_F(DevicePixels, ClickPicksTheColourOfTheDevicePixelUnderThePointer) {
  const TDeviceRaster raster = sv->Raster();
  const int w = raster.Size.width(), h = raster.Size.height();
  const QImage gradient = sv->GradientImage().copy();
  const QPoint pixels[] = {{0, 0},         {1, 1},        {w / 3, h / 2}, {w / 2 + 1, h / 3},
                           {w - 2, h - 2}, {w - 1, h - 1}};
  for (QPoint p : pixels) {
    SendMouseAt(*sv, QEvent::MouseButtonPress, LogicalOf(raster, p.x(), p.y()), Qt::LeftButton);
    SendMouseAt(*sv, QEvent::MouseButtonRelease, LogicalOf(raster, p.x(), p.y()), Qt::NoButton);
    EXPECT_EQ(sv->Saturation(), double(p.x()) / w) << p.x();
    EXPECT_EQ(sv->Value(), double(p.y()) / h) << p.y();
    EXPECT_EQ(ColorToPixel(HSVToColor(sv->GetHSV())) | 0xFF000000u, gradient.pixel(p))
        << p.x() << ", " << p.y();
  }
  // The last device pixel gives the largest values the mouse can reach, as at a ratio of 1;
  // dragging past the edges reaches 1 and 0.
  EXPECT_EQ(sv->Saturation(), (w - 1.0) / w);
  SendMouseAt(*sv, QEvent::MouseButtonPress, LogicalOf(raster, 5, 5), Qt::LeftButton);
  SendMouseAt(*sv, QEvent::MouseMove, QPointF(sv->width() + 30, -20), Qt::LeftButton);
  EXPECT_EQ(sv->Saturation(), 1);
  EXPECT_EQ(sv->Value(), 0);
  SendMouseAt(*sv, QEvent::MouseMove, LogicalOf(raster, w - 1, 0), Qt::LeftButton);
  EXPECT_EQ(sv->Saturation(), (w - 1.0) / w);
  SendMouseAt(*sv, QEvent::MouseButtonRelease, QPointF(0, 0), Qt::NoButton);
}

TEST_F(DevicePixels, StripSelectsTheValueOfTheDeviceColumnUnderThePointer) {
  const TDeviceRaster raster = value->Raster();
  const int w = raster.Size.width();
  const double step = 1.0 / w;
  for (int column : {0, 1, w / 2 + 1, w - 1}) {
    const QPointF at = LogicalOf(raster, column, 0);
    SendMouseAt(*value, QEvent::MouseButtonPress, at, Qt::LeftButton);
    SendMouseAt(*value, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(value->Value(), column * step) << column;
    // The marker now starts at that column.
    EXPECT_EQ(value->SurfaceImage().pixel(column, 0), value->MarkerColor().rgb() | 0xFF000000u);
  }
  const QPointF inside = LogicalOf(raster, 3, 0);
  SendMouseAt(*value, QEvent::MouseButtonPress, inside, Qt::LeftButton);
  SendMouseAt(*value, QEvent::MouseMove, QPointF(value->width() + 40, 2), Qt::LeftButton);
  EXPECT_EQ(value->Value(), 1);
  SendMouseAt(*value, QEvent::MouseMove, QPointF(-40, 2), Qt::LeftButton);
  EXPECT_EQ(value->Value(), 0);
  SendMouseAt(*value, QEvent::MouseButtonRelease, QPointF(-40, 2), Qt::NoButton);
}

// Columns of Image (at row Y) painted in Pixel.
std::vector<int> ColumnsIn(const QImage& Image, int Y, QRgb Pixel) {
  std::vector<int> columns;
  for (int x = 0; x < Image.width(); ++x)
    if (Image.pixel(x, Y) == Pixel) columns.push_back(x);
  return columns;
}

TEST_F(DevicePixels, CrossHairAndMarkerAreAsWideAsTheRatioRounded) {
  const int thick = std::max(1, qRound(ratio));
  // SV map, value 0.7 > 0.5: black lines at column Round(W 0.4) and row Round(H 0.7).
  const TDeviceRaster raster = sv->Raster();
  const int x = int(std::nearbyint(raster.Size.width() * 0.4));
  const int y = int(std::nearbyint(raster.Size.height() * 0.7));
  std::vector<int> want;
  for (int i = 0; i < thick; ++i) want.push_back(x + i);
  // (Row and column 0 are black anyway: value 0.)
  EXPECT_EQ(ColumnsIn(sv->FrameImage(), raster.Size.height() / 4, 0xFF000000u), want);
  std::vector<int> rows;
  for (int i = 1; i < sv->FrameImage().height(); ++i)
    if (sv->FrameImage().pixel(raster.Size.width() - 1, i) == 0xFF000000u) rows.push_back(i);
  want.clear();
  for (int i = 0; i < thick; ++i) want.push_back(y + i);
  EXPECT_EQ(rows, want);
  // Moving the value strip's marker paints the old columns over and the new ones in white.
  value->SetValue(0.25);  // unchanged
  const int w = value->Raster().Size.width();
  const int from = int(std::nearbyint(0.25 / (1.0 / w))),
            to = int(std::nearbyint(0.125 / (1.0 / w)));
  value->SetValue(0.125);
  const std::vector<int> white = ColumnsIn(value->SurfaceImage(), 0, 0xFFFFFFFFu);
  want.clear();
  for (int i = 0; i < thick; ++i) want.push_back(to + i);
  EXPECT_EQ(white, want) << "old marker at " << from;
}

TEST_F(DevicePixels, AResizedMapKeepsTheScreenOneToOne) {
  sv->setGeometry(4, 6, 77, 33);
  hue->setGeometry(3, 51, 64, 14);
  Settle();
  const QImage shot = Screen();
  EXPECT_EQ(Owned(shot, sv->Raster()), Plain(sv->FrameImage()));
  EXPECT_EQ(Owned(shot, hue->Raster()), Plain(hue->SurfaceImage()));
  EXPECT_EQ(sv->Raster(), DeviceRasterOf(*sv));
}

// The swatch's border lies on the outermost device pixels it owns, all round, as wide as
// the ratio rounded; inside it the form's colour.
TEST(DevicePixelsOfTheSwatch, BorderRunsAllRoundAtAnyPlace) {
  for (QPoint place : {QPoint(0, 0), QPoint(3, 5), QPoint(2, 1)}) {
    QWidget form;
    QPalette palette = form.palette();
    palette.setColor(QPalette::Window, QColor(0x20, 0x20, 0x40));
    form.setPalette(palette);
    form.resize(140, 60);
    auto* swatch = new TColorContainer(&form);
    swatch->setGeometry(QRect(place, QSize(121, 41)));
    swatch->SetStyle(ccsNormal);
    swatch->SetColor(0x0000FF00);
    ShowAndSettle(form);
    const TDeviceRaster raster = DeviceRasterOf(*swatch);
    const int t = raster.LineWidth(), w = raster.Size.width(), h = raster.Size.height();
    const QImage shot =
        form.grab()
            .toImage()
            .convertToFormat(QImage::Format_RGB32)
            .copy(QRect(QPoint(qRound(place.x() * raster.Ratio), qRound(place.y() * raster.Ratio)),
                        raster.Size));
    auto at = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFFu; };
    int wrong = 0;
    for (int i = 0; i < t; ++i) {
      for (int x = 0; x < w; ++x)
        wrong += (at(x, i) != 0xFFD451u) + (at(x, h - 1 - i) != 0xFFD451u);
      for (int y = 0; y < h; ++y)
        wrong += (at(i, y) != 0xFFD451u) + (at(w - 1 - i, y) != 0xFFD451u);
    }
    EXPECT_EQ(wrong, 0) << place.x() << ", " << place.y();
    EXPECT_EQ(at(t, t), 0x202040u);
    EXPECT_EQ(at(w - 1 - t, h - 1 - t), 0x202040u);
  }
}

// The dialog as a whole: its maps and strips fill what they own on the screen 1:1, and the
// filter's cross has a picture at the device ratio.
TEST(DevicePixelsOfTheDialog, MapsShowOneToOneAndTheCrossIconIsSharp) {
  TclrDlg dialog;
  dialog.UpdateFromColor(0x003080E0);
  ShowAndSettle(dialog);
  dialog.ResizeTimerTimer();
  Settle();
  const double ratio = dialog.devicePixelRatioF();
  QImage shot = dialog.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const TDeviceRaster map = dialog.SVColorMap->Raster();
  EXPECT_EQ(map, DeviceRasterOf(*dialog.SVColorMap));
  QImage frame = dialog.SVColorMap->FrameImage().convertToFormat(QImage::Format_RGB32);
  frame.setDevicePixelRatio(1);
  const QPoint at(qRound(map.Offset.x() * ratio), qRound(map.Offset.y() * ratio));
  EXPECT_EQ(shot.copy(QRect(at, map.Size)), frame);
  // A picture drawn for the ratio, not the 16-pixel one scaled up.
  const QIcon cross = dialog.eNamedColorFilterButton->icon();
  const QSize device(qRound(16 * ratio), qRound(16 * ratio));
  EXPECT_TRUE(cross.availableSizes().contains(device)) << device.width();
  const QPixmap shown = cross.pixmap(QSize(16, 16), ratio);
  EXPECT_EQ(shown.size(), device);
  EXPECT_EQ(shown.devicePixelRatio(), ratio);
}

// ---- A window moved to a screen of another ratio -------------------------------------------

TEST(DeviceRatioChange, ControlsRedrawAtTheNewScreensRatio) {
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (screens.size() < 2 || screens[0]->devicePixelRatio() == screens[1]->devicePixelRatio())
    GTEST_SKIP() << "needs two screens of different ratios";
  QWidget window;
  auto* sv = new TSVColorMap(&window);
  auto* hue = new THueSelector(&window);
  sv->setGeometry(2, 2, 60, 40);
  hue->setGeometry(2, 44, 60, 10);
  window.resize(70, 60);
  window.move(screens[0]->geometry().topLeft() + QPoint(10, 10));
  ShowAndSettle(window);
  const double before = sv->FrameImage().devicePixelRatio();
  EXPECT_EQ(before, screens[0]->devicePixelRatio());
  window.move(screens[1]->geometry().topLeft() + QPoint(10, 10));
  ASSERT_TRUE(WaitUntil([&] { return window.screen() == screens[1]; }, std::chrono::seconds(5)));
  Settle();
  const double after = screens[1]->devicePixelRatio();
  EXPECT_EQ(sv->FrameImage().devicePixelRatio(), after);
  EXPECT_EQ(sv->FrameImage().size(), QSize(qRound(60 * after), qRound(40 * after)));
  EXPECT_EQ(hue->SurfaceImage().size(), QSize(qRound(60 * after), qRound(10 * after)));
  const QImage shot = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage frame = sv->FrameImage().copy();
  frame.setDevicePixelRatio(1);
  EXPECT_EQ(shot.copy(QRect(QPoint(qRound(2 * after), qRound(2 * after)), frame.size())), frame);
}

}  // namespace
