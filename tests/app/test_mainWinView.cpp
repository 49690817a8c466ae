#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTest>
#include <cmath>

#include "ColorContainer.h"
#include "GoToDialog.h"
#include "Dialogs.h"
#include "MainWindowFixture.h"
#include "NumberText.h"
#include "SessionFile.h"
#include "clrDlgFrm.h"

namespace {

class ViewCommands : public MainWindow {
 protected:
  // A settled window with the keyboard focus on the plot.
  void CreateFocused() {
    Create();
    SettleStartUp();
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    plot().setFocus();
  }
  void Key(Qt::Key K, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
    QTest::keyClick(&plot(), K, Modifiers);
  }
  const TDrawJob2D* SymmetryJob() {
    for (const TDrawJob2D& job : plot().DrawJobs)
      if (job.Name == QStringLiteral("LineOfSymmetry")) return &job;
    return nullptr;
  }
};

TEST_F(ViewCommands, ZoomInThenOutReturnsExactlyAndDefaultViewFitsThePlot) {
  CreateFocused();
  ASSERT_EQ(plot().size(), QSize(1104, 579));
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  Key(Qt::Key_Plus);
  EXPECT_EQ(plot().XMin, -0.75L);
  EXPECT_EQ(plot().XMax, 0.75L);
  EXPECT_EQ(plot().YMin, -0.75L);
  EXPECT_EQ(plot().YMax, 0.75L);
  Key(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_EQ(plot().XMin, -1.5L);
  EXPECT_EQ(plot().XMax, 1.5L);
  EXPECT_EQ(plot().YMin, -1.5L);
  EXPECT_EQ(plot().YMax, 1.5L);
  EXPECT_EQ(OrbitGenCount.load(), 0);  // no computation
  EXPECT_TRUE(probe().FHaveHighRes);

  // Off centre and zoomed: "0" brings x back to [-1.5, 1.5] and y to the plot's shape about 0.
  plot().SetView(0.25L, 0.5L, 2.0L, 7.0L);
  Key(Qt::Key_0);
  EXPECT_EQ(plot().XMin, -1.5L);
  EXPECT_EQ(plot().XMax, 1.5L);
  EXPECT_NEAR(double(plot().ViewHeight), 3.0 * 579 / 1104, 1e-15);
  EXPECT_NEAR(double(plot().YMin + plot().YMax), 0.0, 1e-15);
}

// Held down, "+" once halved the extents past the precision of the numbers: the view became a
// line, every later zoom out kept it one, and the read-out said "nan".
// Zoom in stops where the numbers' precision ends; zoom out leaves it and stops in turn where
// the axes could no longer label their ticks exactly, the view still valid.
TEST_F(ViewCommands, ZoomInStopsAtThePrecisionLimitAndZoomOutLeavesItUpToItsOwnLimit) {
  CreateFocused();
  plot().SetView(0.4L, 0.6L, -0.1L, 0.1L);
  TKvR lastWidth = plot().ViewWidth;
  int steps = 0;
  for (int i = 0; i < 120; ++i) {
    Key(Qt::Key_Plus);
    ASSERT_TRUE(plot().IsViewValid()) << i;
    ASSERT_LE(plot().ViewWidth, lastWidth) << i;
    steps += plot().ViewWidth < lastWidth;
    lastWidth = plot().ViewWidth;
  }
  EXPECT_GT(steps, 40);   // zoomed in as far as the numbers allow ...
  EXPECT_LT(steps, 120);  // ... and then stayed
  EXPECT_NEAR(double(plot().ViewWidth / plot().ViewHeight), 1.0, 1e-3);
  EXPECT_TRUE(std::isfinite(double(plot().PixelToWorldX(10))));
  int growths = 0;
  for (int i = 0; i < 200; ++i) {
    Key(Qt::Key_Minus);
    ASSERT_TRUE(plot().IsViewValid()) << i;
    ASSERT_GE(plot().ViewWidth, lastWidth) << i;
    if (plot().ViewWidth == lastWidth) break;
    ++growths;
    lastWidth = plot().ViewWidth;
  }
  EXPECT_GT(growths, 100);  // back out past the start and far beyond ...
  EXPECT_LT(growths, 200);  // ... up to the limit, where it stays
  Key(Qt::Key_Minus);
  EXPECT_EQ(plot().ViewWidth, lastWidth);
  EXPECT_LT(plot().XMax, TVisualizationControl2D::kZoomOutLimit);
  EXPECT_GT(plot().XMin, -TVisualizationControl2D::kZoomOutLimit);
  Key(Qt::Key_Plus);  // and zoom in works again
  EXPECT_LT(plot().ViewWidth, lastWidth);
}

// A held zoom key: the presses that arrive while a picture is drawn change the view at once and
// make one picture with the next paint, never a queue of pictures behind the key.
TEST_F(ViewCommands, ZoomPressesChangeTheViewAtOnceAndShareOnePicture) {
  CreateFocused();
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  w().FormPaint();
  const QImage before = plot().PresentedImage().copy();
  for (int i = 0; i < 8; ++i) QTest::keyClick(&plot(), Qt::Key_Minus);
  EXPECT_EQ(plot().XMax, 1.5L * 256);
  EXPECT_EQ(plot().PresentedImage(), before);  // nothing drawn yet
  QCoreApplication::processEvents();
  EXPECT_NE(plot().PresentedImage(), before);
  const QImage after = plot().PresentedImage().copy();
  w().FormPaint();
  EXPECT_EQ(plot().PresentedImage(), after);  // the picture of the final view
}

TEST_F(ViewCommands, CentreAtMakesTheClickedPointTheCentre) {
  CreateFocused();
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  Key(Qt::Key_C);
  EXPECT_TRUE(probe().FPickCentre);
  EXPECT_EQ(probe().StatusBar1->SimpleText(),
            QStringLiteral("Click the point to centre at or press Escape to cancel."));
  EXPECT_EQ(plot().cursor().shape(), Qt::CrossCursor);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(probe().FPickCentre);
  EXPECT_FALSE(probe().StatusBar1->IsSimple());
  EXPECT_EQ(plot().XMin, -1.5L);

  probe().aCentre->trigger();
  const QPoint pixel(100, 400);
  const TKvR x = plot().PixelToWorldX(pixel.x()), y = -plot().PixelToWorldY(pixel.y());
  Click(pixel);
  EXPECT_FALSE(probe().FPickCentre);
  EXPECT_EQ(plot().cursor().shape(), Qt::ArrowCursor);
  EXPECT_EQ(plot().ViewWidth, 3.0L);
  EXPECT_EQ(plot().ViewHeight, 3.0L);
  EXPECT_NEAR(double((plot().XMin + plot().XMax) / 2), double(x), 1e-15);
  EXPECT_NEAR(double((plot().YMin + plot().YMax) / 2), double(y), 1e-15);
}

// A right drag makes the view the box drawn, grown about its centre to the plot's shape, as a
// navigation step: the quick set at once, the detailed one with the end-of-move timer.
TEST_F(ViewCommands, ARightDragZoomsToTheBoxAndRedrawsTheDetailedSetAfterwards) {
  CreateFocused();
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  plot().FitAspect(false);
  ASSERT_EQ(Panel(3), QString());
  // 300 x 100 pixels: wider than the plot's 1104 x 579, so its x range is the new view's.
  const TKvR left = plot().PixelToWorldX(100), right = plot().PixelToWorldX(400);
  const TKvR middleY = -plot().PixelToWorldY(150);
  SendMouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::RightButton, Qt::RightButton);
  SendMouse(QEvent::MouseMove, QPoint(250, 160), Qt::NoButton, Qt::RightButton);
  SendMouse(QEvent::MouseMove, QPoint(400, 200), Qt::NoButton, Qt::RightButton);
  EXPECT_FALSE(probe().FMoving);  // drawing the box moves nothing
  SendMouse(QEvent::MouseButtonRelease, QPoint(400, 200), Qt::RightButton, Qt::NoButton);
  EXPECT_TRUE(probe().FMoving);
  EXPECT_TRUE(probe().EndMove.isActive());
  EXPECT_EQ(Panel(3), QStringLiteral("Low-res"));
  EXPECT_NEAR(double(plot().XMin), double(left), 1e-15);
  EXPECT_NEAR(double(plot().XMax), double(right), 1e-15);
  EXPECT_NEAR(double((plot().YMin + plot().YMax) / 2), double(middleY), 1e-15);
  // One world unit as long on both axes, as before.
  EXPECT_NEAR(double(plot().ViewWidth / plot().ViewHeight), 1104.0 / 579, 1e-12);
  w().EndMoveTimer();
  EXPECT_FALSE(probe().FMoving);
  EXPECT_EQ(Panel(3), QString());
}

// The pick modes take a right click as they take a left one; a right drag zooms instead and
// leaves the mode armed for the click that follows.
TEST_F(ViewCommands, ARightClickServesThePickModesAndARightDragZoomsInstead) {
  CreateFocused();
  plot().SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  auto rightClick = [&](QPoint pressed, QPoint released) {
    SendMouse(QEvent::MouseButtonPress, pressed, Qt::RightButton, Qt::RightButton);
    SendMouse(QEvent::MouseMove, released, Qt::NoButton, Qt::RightButton);
    SendMouse(QEvent::MouseButtonRelease, released, Qt::RightButton, Qt::NoButton);
  };
  probe().aCentre->trigger();
  const QPoint pixel(100, 400);
  const TKvR x = plot().PixelToWorldX(pixel.x()), y = -plot().PixelToWorldY(pixel.y());
  rightClick(pixel, pixel + QPoint(2, -1));  // a hand's wobble is still a click
  EXPECT_FALSE(probe().FPickCentre);
  EXPECT_EQ(plot().ViewWidth, 3.0L);
  EXPECT_NEAR(double((plot().XMin + plot().XMax) / 2), double(x), 1e-15);
  EXPECT_NEAR(double((plot().YMin + plot().YMax) / 2), double(y), 1e-15);

  probe().aSpecificOrbit->trigger();
  rightClick(QPoint(100, 100), QPoint(400, 200));
  EXPECT_TRUE(probe().FPickOrbit);
  EXPECT_TRUE(probe().FOrbits.RealVectors.empty());
  EXPECT_LT(plot().ViewWidth, 1.0L);
  const QPoint centre(plot().width() / 2, plot().height() / 2);
  rightClick(centre, centre);
  EXPECT_FALSE(probe().FPickOrbit);
  ASSERT_FALSE(probe().FOrbits.RealVectors.empty());
  // The orbit of the point under the click, in the zoomed view: it holds that point's image.
  TKvSet expected;
  const TKvRArray start = plot().PixelToWorld(centre);
  ComputeOrbit(TMapPoint{double(start[0]), double(-start[1])}, 1, 255, expected);
  const TKvRArray image = expected.RealVectors.Get(0);
  bool found = false;
  for (std::size_t i = 0; i < probe().FOrbits.RealVectors.size(); ++i) {
    const TKvRArray p = probe().FOrbits.RealVectors.Get(i);
    found = found || (p[0] == image[0] && p[1] == image[1]);
  }
  EXPECT_TRUE(found);
}

TEST_F(ViewCommands, AspectRatioTwoMakesThePlotHalfAsHighAsWide) {
  CreateFocused();
  QString shown;
  AnswerModalIf(IsInputBox, [&](QWidget* d) {
    shown = d->findChild<QLineEdit*>(QStringLiteral("Edit"))->text();
    d->findChild<QLineEdit*>(QStringLiteral("Edit"))->setText(QStringLiteral("2"));
    d->findChild<QPushButton*>(QStringLiteral("OK"))->click();
  });
  const double before = double(plot().ViewWidth / plot().ViewHeight);
  Key(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(shown, RealToText15(before));
  QCoreApplication::processEvents();
  EXPECT_EQ(plot().size(), QSize(1104, 552));
  // The resize handling fitted the y range to the new shape.
  EXPECT_NEAR(double(plot().ViewWidth / plot().ViewHeight), 2.0, 1e-12);
}

TEST_F(ViewCommands, AspectRatioRefusesRatiosThatGiveNoSensiblePlot) {
  CreateFocused();
  struct TCase {
    const char* Name;
    const char* Text;
    const char* MessageStart;
  };
  const TCase cases[] = {
      {"Zero", "0", "The aspect ratio must be a number greater than 0."},
      {"Negative", "-2", "The aspect ratio must be a number greater than 0."},
      {"NotANumber", "wide", "'wide' is not a valid floating point value"},
      {"Infinite", "inf", "'inf' is not a valid floating point value"},
      {"TooTall", "0.01", "An aspect ratio of 0.01 would make the plot 110400 pixels high"},
      {"BelowOnePixel", "2300", "An aspect ratio of 2300 would make the plot 0 pixels high"},
  };
  const QSize size = w().size();
  const TKvR viewHeight = plot().ViewHeight;
  for (const TCase& c : cases) {
    QString message;
    AnswerInputBox(QString::fromUtf8(c.Text));
    AnswerMessageBox(&message);
    probe().aAspect->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(message.startsWith(QString::fromUtf8(c.MessageStart)))
        << c.Name << ": " << message.toStdString();
    EXPECT_EQ(w().size(), size) << c.Name;
    EXPECT_EQ(plot().ViewHeight, viewHeight) << c.Name;
  }
}

TEST_F(ViewCommands, TheLineOfSymmetryTogglesAndFollowsTheAngle) {
  CreateFocused();
  EXPECT_EQ(SymmetryJob(), nullptr);
  Key(Qt::Key_Y, Qt::ControlModifier);
  const TDrawJob2D* line = SymmetryJob();
  ASSERT_NE(line, nullptr);
  EXPECT_TRUE(probe().aSymmetry->isChecked());
  EXPECT_EQ(line->Kind, diLine);
  EXPECT_EQ(line->Style.Color, 0xFFFFFFu);
  EXPECT_EQ(line->Style.PenWidth, 1);
  // At pi/2 the diagonal y = x through (-100, -100) and (100, 100).
  EXPECT_EQ(line->P1[0], -100.0L);
  EXPECT_EQ(line->P2[0], 100.0L);
  EXPECT_NEAR(double(line->P1[1]), -100.0, 1e-13);
  EXPECT_NEAR(double(line->P2[1]), 100.0, 1e-13);
  // Drawn at once: a white pixel on the diagonal.
  const QPoint onLine = plot().WorldToPixel(RealVector2(0.5L, 0.5L));
  EXPECT_EQ(plot().PresentedImage().pixel(onLine) & 0xFFFFFF, 0xFFFFFFu);

  // An angle change moves the line to the new angle.
  AnswerInputBox(QStringLiteral("1"));
  probe().aAngle->trigger();
  line = SymmetryJob();
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->P2[1], 100 * std::tan(1.0L / 2));
  EXPECT_TRUE(probe().aSymmetry->isChecked());
  SettleStartUp();

  // Toggled off from the menu: no line, no check mark, gone from the picture at once.
  QMenu* view = w().menuBar()->actions()[1]->menu();
  view->popup(QPoint(0, 0));
  view->hide();
  probe().aSymmetry->trigger();
  EXPECT_EQ(SymmetryJob(), nullptr);
  EXPECT_FALSE(probe().aSymmetry->isChecked());
  const QPoint offLine = plot().WorldToPixel(RealVector2(0.5L, 0.5L * std::tan(0.5L)));
  EXPECT_NE(plot().PresentedImage().pixel(offLine) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(ViewCommands, FadeHalvesEveryColourByteOfTheDetailedSetOnly) {
  CreateFocused();
  struct TCase {
    const char* Name;
    double Color;
    double Faded;
  };
  const TCase cases[] = {
      {"White", 0xFFFFFF, 0x7F7F7F},      {"OneInEachByte", 0x010101, 0},
      {"MixedBytes", 0x123456, 0x091A2B}, {"TopByteDropped", 0x01FFFFFF, 0x7F7F7F},
      {"HalfRoundsToEven", 254.5, 127},
  };
  ClearSet(probe().FHighRes);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    probe().FHighRes.RealVectors.PushPoint(0.1 * double(i + 1), 0.3, cases[i].Color);
  const std::size_t low = probe().FLowRes.RealVectors.size();
  const TKvRArray lowFirst = probe().FLowRes.RealVectors.Get(0);
  Key(Qt::Key_F, Qt::ControlModifier);
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(probe().FHighRes.RealVectors.Element(i, 2), TKvR(cases[i].Faded)) << cases[i].Name;
  EXPECT_EQ(probe().FLowRes.RealVectors.size(), low);
  EXPECT_EQ(probe().FLowRes.RealVectors.Get(0), lowFirst);
  // Redrawn: the white point now shows grey 127.
  const QPoint white = plot().WorldToPixel(RealVector2(0.1L, 0.3L));
  EXPECT_EQ(plot().PresentedImage().pixel(white) & 0xFFFFFF, 0x7F7F7Fu);
  // Eight fades in all leave every channel at 0.
  for (int n = 1; n < 8; ++n) probe().aFade->trigger();
  EXPECT_EQ(probe().FHighRes.RealVectors.Element(0, 2), 0.0L);
}

TEST_F(ViewCommands, SelectColourSetsTheOrbitColourOnlyOnOK) {
  CreateFocused();
  // Answers the colour dialog: the colour it opened with is stored, Chosen shown, Button clicked.
  auto answer = [](TColor* Opened, TColor Chosen, const char* Button) {
    AnswerModalIf([](QWidget* d) { return qobject_cast<TclrDlg*>(d) != nullptr; },
                  [=](QWidget* d) {
                    auto* dialog = static_cast<TclrDlg*>(d);
                    *Opened = dialog->cc->Color();
                    dialog->UpdateFromColor(Chosen);
                    dialog->findChild<QPushButton*>(QString::fromLatin1(Button))->click();
                  });
  };
  TColor opened = 0;
  answer(&opened, 0x0000FF00, "btnOK");
  Key(Qt::Key_L, Qt::ControlModifier);
  EXPECT_EQ(opened, 255u);
  EXPECT_EQ(probe().FOrbitColor, 0x0000FF00u);
  // Cancel after choosing another colour keeps the orbit colour.
  answer(&opened, 0x00FF0000, "btnCancel");
  probe().aColor->trigger();
  EXPECT_EQ(opened, 0x0000FF00u);
  EXPECT_EQ(probe().FOrbitColor, 0x0000FF00u);
  // The next specific orbit comes in the new colour.
  probe().aSpecificOrbit->trigger();
  Click(QPoint(plot().width() / 2 + 40, plot().height() / 2));
  ASSERT_FALSE(probe().FOrbits.RealVectors.empty());
  EXPECT_EQ(probe().FOrbits.RealVectors.Element(0, 2), TKvR(0x0000FF00));
}

TEST_F(ViewCommands, AltAndTheTitleLetterOpensItsMenu) {
  CreateFocused();
  QMenu* compute = w().menuBar()->actions()[2]->menu();
  QTest::keyClick(&w(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(WaitUntil([&] { return compute->isVisible(); }, std::chrono::seconds(5)));
  EXPECT_FALSE(probe().FPickCentre);  // not the C of "Centre at..."
  compute->hide();
  // Every title and item has an access key, none twice in one menu.
  auto key = [](const QString& Text) {
    const qsizetype at = Text.indexOf(QLatin1Char('&'));
    return at < 0 ? QChar() : Text.at(at + 1).toLower();
  };
  QSet<QChar> titles;
  for (QAction* title : w().menuBar()->actions()) {
    EXPECT_FALSE(key(title->text()).isNull()) << title->text().toStdString();
    titles.insert(key(title->text()));
    QSet<QChar> items;
    for (QAction* item : title->menu()->actions()) {
      if (item->isSeparator()) continue;
      EXPECT_FALSE(key(item->text()).isNull()) << item->text().toStdString();
      EXPECT_FALSE(items.contains(key(item->text()))) << item->text().toStdString();
      items.insert(key(item->text()));
    }
  }
  EXPECT_EQ(titles.size(), w().menuBar()->actions().size());
}

}  // namespace

namespace {

// View → Go to: a centre and a width (the height from the plot's shape), or four edges shown
// whole; each number to the view's own precision; a bad entry keeps the dialog open.
TEST(GoTo, CentreAndWidthOrEdgesMakeTheView) {
  const std::optional<MainPicture::TView> centre =
      ViewOfCentre(0.5696L, 0.1622L, 2e-5L, QSize(1000, 500));
  ASSERT_TRUE(centre);
  EXPECT_NEAR(double((*centre)[1] - (*centre)[0]), 2e-5, 1e-18);
  EXPECT_NEAR(double((*centre)[3] - (*centre)[2]), 1e-5, 1e-18);
  EXPECT_NEAR(double(((*centre)[0] + (*centre)[1]) / 2), 0.5696, 1e-18);
  EXPECT_FALSE(ViewOfCentre(0, 0, 0, QSize(10, 10)));
  EXPECT_FALSE(ViewOfCentre(0, 0, -1, QSize(10, 10)));
  // Edges narrower than the shape grow in width, wider ones in height.
  const std::optional<MainPicture::TView> tall = ViewOfEdges({0, 1, 0, 2}, QSize(200, 100));
  ASSERT_TRUE(tall);
  EXPECT_EQ(*tall, (MainPicture::TView{-1.5L, 2.5L, 0, 2}));
  const std::optional<MainPicture::TView> wide = ViewOfEdges({0, 4, 0, 1}, QSize(200, 100));
  ASSERT_TRUE(wide);
  EXPECT_EQ(*wide, (MainPicture::TView{0, 4, -0.5L, 1.5L}));
  EXPECT_FALSE(ViewOfEdges({1, 0, 0, 1}, QSize(200, 100)));
}

// The angle box takes α, or cos α as "cos C".
TEST(GoTo, TheAngleBoxTakesTheCosine) {
  EXPECT_EQ(AngleOfText(QStringLiteral("1.3284304")), 1.3284304);
  EXPECT_NEAR(std::cos(AngleOfText(QStringLiteral("cos 0.24"))), 0.24, 1e-16);
  EXPECT_EQ(AngleOfText(QStringLiteral("cos α = 0.24")), AngleOfText(QStringLiteral("cos 0.24")));
  EXPECT_EQ(AngleOfText(QStringLiteral("cos -1")), std::acos(-1.0));
  EXPECT_THROW(AngleOfText(QStringLiteral("cos 1.5")), std::invalid_argument);
  EXPECT_THROW(AngleOfText(QStringLiteral("cos")), ERealConversion);
}

TEST_F(ViewCommands, GoToShowsTheViewTyped) {
  CreateFocused();
  AnswerModalIf([](QWidget* d) { return d->objectName() == QStringLiteral("GoToDialog"); },
                [](QWidget* d) {
                  d->findChild<QLineEdit*>(QStringLiteral("CentreX"))->setText(QStringLiteral("0.5696"));
                  d->findChild<QLineEdit*>(QStringLiteral("CentreY"))->setText(QStringLiteral("0.1622"));
                  d->findChild<QLineEdit*>(QStringLiteral("Width"))->setText(QStringLiteral("2e-5"));
                  static_cast<QDialog*>(d)->accept();
                });
  Key(Qt::Key_G, Qt::ControlModifier);
  EXPECT_NEAR(double(plot().ViewWidth), 2e-5, 1e-18);
  EXPECT_NEAR(double((plot().XMin + plot().XMax) / 2), 0.5696, 1e-15);
  EXPECT_NEAR(double((plot().YMin + plot().YMax) / 2), 0.1622, 1e-15);
  EXPECT_NEAR(double(plot().ViewWidth / plot().ViewHeight),
              double(plot().FrameWidth()) / plot().FrameHeight(), 1e-9);
  // Once settled, Back returns to the view before.
  w().EndMoveTimer();
  EXPECT_TRUE(probe().aBack->isEnabled());
}

// Format → Framed axes is the scene's and the session's.
TEST_F(ViewCommands, FramedAxesAreKeptInTheScene) {
  CreateFocused();
  EXPECT_FALSE(w().CurrentSession().FramedAxes);
  probe().aFramedAxes->trigger();
  EXPECT_TRUE(plot().FramedAxes);
  EXPECT_TRUE(w().CurrentSession().FramedAxes);
  TScene read;
  const QString error = SessionFromJson(SessionToJson(w().CurrentSession()), read);
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(read.FramedAxes);
  probe().aFramedAxes->trigger();
  EXPECT_FALSE(plot().FramedAxes);
  w().ApplySession(read);
  EXPECT_TRUE(plot().FramedAxes);
  EXPECT_TRUE(probe().aFramedAxes->isChecked());
}

}  // namespace
