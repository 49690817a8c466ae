// Tests that need a real screen (run by real_screen_xvfb.sh on a virtual X server); on the
// offscreen platform they skip.
#include <gtest/gtest.h>

#include <QCommandLinkButton>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QWindow>
#include <QScreen>
#include <QTabWidget>
#include <cstdlib>

#include "ColorContainer.h"
#include "ControlTestSupport.h"
#include "clrDlgFrm.h"

namespace {

// Lets the tests run only on the xcb platform. Elsewhere they are skipped, unless
// QUADRELLE_REQUIRE_X is set: then the lack of an X server is a failure, so a run meant for a real
// screen cannot pass by skipping everything.
class RealScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) return;
    if (std::getenv("QUADRELLE_REQUIRE_X")) FAIL() << "no X server";
    GTEST_SKIP() << "needs a real screen";
  }
};

TEST_F(RealScreen, PickerReadsThePixelOfAnotherWindowUnderThePointer) {
  QWidget target;  // a window filled with a known colour
  target.setWindowFlag(Qt::FramelessWindowHint);
  QPalette palette = target.palette();
  // Red 0x12, green 0x9A and blue 0x56 are read back as 0x00569A12, because TColor keeps red in
  // the lowest byte. Three different channels would reveal a swapped order.
  palette.setColor(QPalette::Window, QColor(0x12, 0x9A, 0x56));
  target.setPalette(palette);
  target.setAutoFillBackground(true);
  target.setGeometry(40, 40, 200, 200);
  target.show();
  ASSERT_TRUE(WaitUntil([&] { return target.windowHandle() && target.windowHandle()->isExposed(); },
                        std::chrono::seconds(10)));
  TclrDlg dialog;
  // The target covers x from 40 to 239, so a dialog at 400 leaves the sampled point (140, 140)
  // uncovered.
  dialog.move(400, 100);
  dialog.UpdateFromColor(255);
  dialog.show();
  QCursor::setPos(140, 140);
  dialog.PageControl1->setCurrentWidget(dialog.tsScreenPick);
  dialog.btnPick->click();
  // The picker samples on a timer, so the colour is awaited rather than read straight after the
  // click. The dialog started with 255, which cannot pass for the target's colour.
  EXPECT_TRUE(
      WaitUntil([&] { return dialog.cc->Color() == 0x00569A12u; }, std::chrono::seconds(10)))
      << std::hex << dialog.cc->Color();
  dialog.aFixColourExecute();
}

// One picture of the dialog per page for a person to look at (in QUADRELLE_SCREENSHOT_DIR).
TEST_F(RealScreen, ScreenshotsOfEveryPage) {
  const char* folder = std::getenv("QUADRELLE_SCREENSHOT_DIR");
  if (!folder) GTEST_SKIP() << "no screenshot folder";
  TclrDlg dialog;
  dialog.move(20, 20);
  dialog.UpdateFromColor(0x003080E0);
  dialog.show();
  ASSERT_TRUE(WaitUntil([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); },
                        std::chrono::seconds(10)));
  dialog.activateWindow();
  // The result is not checked: a dialog that fails to become active is still photographed.
  WaitUntil([&] { return dialog.isActiveWindow(); }, std::chrono::seconds(5));
  // Brings the pages back at once if showing the dialog has started the delay that hides them
  // during a resize.
  dialog.ResizeTimerTimer();
  const char* names[] = {"1_sv_map",      "2_hs_map",        "3_hsv_sliders",
                         "4_coordinates", "5_named_colours", "6_screen_picker"};
  for (int page = 0; page < 6; ++page) {
    dialog.PageControl1->setCurrentIndex(page);
    // Focus in an edit brings up the hint about confirming, and a selected row gives the list a
    // highlight, so both appear in the pictures.
    if (page == 3) dialog.eSat->setFocus();
    if (page == 4) dialog.lbNamedColors->setCurrentRow(9);
    // The condition is never true, so this handles events for the full 300 ms and lets the page
    // finish painting.
    WaitUntil([] { return false; }, std::chrono::milliseconds(300));
    const QRect frame = dialog.frameGeometry();
    // Window 0 stands for the whole screen, so the picture includes the window frame around the
    // dialog.
    const QPixmap shot =
        dialog.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    const QString path =
        QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(names[page]) + ".png");
    EXPECT_TRUE(shot.save(path, "PNG")) << path.toStdString();
  }
}

}  // namespace
