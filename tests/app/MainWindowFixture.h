// The main window fixture of the GUI tests: a shown window with its angle selector, waiting
// for the start-up computations, and mouse clicks on the plot.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <memory>
#include <numbers>

#include "HenonMap.h"
#include "MainWindowProbe.h"
#include "OrbitGen.h"
#include "VisualizationControl2D.h"
#include "Wait.h"
#include "mainWin.h"

inline constexpr int kTestHighResLen = 20;  // short "large" computations keep the tests fast

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override { SetAngle(std::numbers::pi / 2); }
  void TearDown() override {
    window.reset();
    SetAngle(std::numbers::pi / 2);
    // An aborted worker may still be finishing its own deletion for a moment.
    EXPECT_TRUE(WorkersGone());
  }

  // A shown window with its angle selector, as the program makes them.
  TfrmMain& Create(int HighResLen = kTestHighResLen) {
    window = std::make_unique<TfrmMain>(nullptr, HighResLen);
    window->SetAngleWindow(new TfrmAngle(window.get(), window.get()));
    window->show();
    return *window;
  }
  TfrmMain& w() { return *window; }
  // The window's controls, commands and state.
  TMainWindowProbe probe() { return TMainWindowProbe(*window); }
  TVisualizationControl2D& plot() { return *TMainWindowProbe(*window).VisualizationControl2D1; }
  QString Panel(int i) { return TMainWindowProbe(*window).StatusBar1->PanelText(i); }
  bool WorkersGone() {
    return WaitUntil([] { return OrbitGenCount.load() == 0; });
  }
  // Nothing on the window's board computes: the orbit workers, the scene's orbits, the
  // overlays, the deep picture, the searches (their results handed over).
  bool BoardIdle() {
    return WaitUntil([&] {
      QCoreApplication::processEvents();
      return probe().FJobBoard.Running() == 0;
    });
  }
  // Start-up done: both sets arrived, the resize handled, navigation over.
  void SettleStartUp() {
    ASSERT_TRUE(WorkersGone());
    ASSERT_TRUE(
        WaitUntil([&] { return !probe().FLowRes.RealVectors.empty() && probe().FHaveHighRes; }));
    QCoreApplication::processEvents();
    w().EndMoveTimer();
    QCoreApplication::processEvents();
  }
  int NonBlackPixels() {
    const QImage& image = plot().PresentedImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return n;
  }
  void SendMouse(QEvent::Type Type, QPoint Pos, Qt::MouseButton Button, Qt::MouseButtons Buttons) {
    QMouseEvent event(Type, QPointF(Pos), plot().mapToGlobal(QPointF(Pos)), Button, Buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(&plot(), &event);
  }
  void Click(QPoint Pos) {
    SendMouse(QEvent::MouseButtonPress, Pos, Qt::LeftButton, Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, Pos, Qt::LeftButton, Qt::NoButton);
  }

  std::unique_ptr<TfrmMain> window;
};

// A caption as the user reads it: without the access-key markers.
inline QString VisibleCaption(QString Text) {
  static const QString marker = QStringLiteral("&");
  return Text.remove(marker);
}
