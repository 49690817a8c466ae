// Navigation by mouse, keys and wheel, driven with real input events.
#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "ControlFixture.h"

namespace {

// Records the navigation events of a control.
struct EventLog {
  int StartMoves = 0;
  int EndMoves = 0;
  int CoordUpdates = 0;
  TKvR LastX = 0, LastY = 0;

  // The handlers capture this log's address, so it must stay in place and alive while events are
  // sent to the control. They replace handlers set earlier.
  explicit EventLog(TVisualizationControl2D& C) {
    C.OnStartMove = [this](QObject*) { ++StartMoves; };
    C.OnEndMove = [this](QObject*) { ++EndMoves; };
    C.OnCoordUpdate = [this](TKvR X, TKvR Y) {
      ++CoordUpdates;
      LastX = X;
      LastY = Y;
    };
  }
};

void SendWheel(QWidget& W, int Delta) {
  // Well away from the centre of the 300 x 300 controls used below, so a zoom about the mouse
  // would give other bounds than a zoom about the view's centre.
  const QPointF Pos(10, 10);
  QWheelEvent Event(Pos, W.mapToGlobal(Pos), QPoint(), QPoint(0, Delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  // sendEvent delivers before it returns, so callers can check the control at once.
  QApplication::sendEvent(&W, &Event);
}

}  // namespace

TEST(Navigation, DraggingMovesTheViewAgainstTheMouse) {
  auto C = MakeControl(400, 200);
  EventLog Log(*C);
  QTest::mousePress(C.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_EQ(C->LastMouseX, 100);
  // The view is 20 units wide and high on 400 x 200 pixels, so a pixel is 0.05 in x and 0.1 in y.
  // The steps are (2, 1) and (3, 2) pixels, each counted from the previous mouse position.
  QTest::mouseMove(C.get(), QPoint(102, 101));
  QTest::mouseMove(C.get(), QPoint(105, 103));
  EXPECT_EQ(Log.StartMoves, 2);  // once per move while the button is held
  EXPECT_EQ(Log.EndMoves, 0);
  // 5 pixels right and 3 down: -0.25 in x, +0.3 in y.
  EXPECT_NEAR(double(C->XMin), -10.25, 1e-15);
  // Doubles near 10 lie about 1.8e-15 apart, so this tolerance leaves no room for even one step of
  // rounding error.
  EXPECT_NEAR(double(C->XMax), 9.75, 1e-15);
  EXPECT_NEAR(double(C->YMin), -9.7, 1e-15);
  EXPECT_NEAR(double(C->YMax), 10.3, 1e-15);
  // The coordinates reported belong to the view after the step: x' and the world y.
  EXPECT_EQ(Log.CoordUpdates, 2);
  EXPECT_EQ(Log.LastX, C->PixelToWorldX(105));
  EXPECT_EQ(Log.LastY, -C->PixelToWorldY(103));
  EXPECT_FALSE(C->PresentedImage().isNull());  // each step redraws and presents
  QTest::mouseRelease(C.get(), Qt::LeftButton, Qt::NoModifier, QPoint(105, 103));
  EXPECT_EQ(Log.EndMoves, 1);
}

TEST(Navigation, MovingWithoutButtonOnlyReportsCoordinates) {
  auto C = MakeControl(400, 400);
  EventLog Log(*C);
  QTest::mouseMove(C.get(), QPoint(300, 100));
  EXPECT_EQ(Log.StartMoves, 0);
  EXPECT_EQ(Log.EndMoves, 0);
  EXPECT_EQ(Log.CoordUpdates, 1);
  // A pixel is 0.05 units: 300 * 0.05 - 10 = 5 in x, and 10 - 100 * 0.05 = 5 in y, which is
  // counted down from the top.
  EXPECT_EQ(Log.LastX, 5);
  EXPECT_EQ(Log.LastY, 5);
  EXPECT_EQ(C->XMin, -10);
  EXPECT_EQ(C->LastMouseX, 300);
  EXPECT_EQ(C->LastMouseY, 100);
}

TEST(Navigation, AnyButtonReleaseEndsAMoveAndOtherButtonsDoNotDrag) {
  auto C = MakeControl(400, 400);
  EventLog Log(*C);
  int Downs = 0;
  C->OnMouseDown = [&](QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y) {
    EXPECT_EQ(Sender, C.get());
    EXPECT_EQ(Button, Qt::RightButton);
    EXPECT_EQ(X, 50);
    EXPECT_EQ(Y, 60);
    ++Downs;
  };
  QTest::mousePress(C.get(), Qt::RightButton, Qt::NoModifier, QPoint(50, 60));
  QTest::mouseMove(C.get(), QPoint(80, 90));
  QTest::mouseRelease(C.get(), Qt::RightButton, Qt::NoModifier, QPoint(80, 90));
  EXPECT_EQ(Downs, 1);
  // The handler expects the right button at (50, 60), so it has to go before the left click below.
  C->OnMouseDown = nullptr;
  EXPECT_EQ(Log.StartMoves, 0);
  // The release reports an end although no move was started.
  EXPECT_EQ(Log.EndMoves, 1);
  EXPECT_EQ(C->XMin, -10);
  QTest::mouseClick(C.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(Log.EndMoves, 2);
}

TEST(Navigation, ClickTakesTheFocusWhenTabStop) {
  QWidget Window;
  Window.resize(200, 100);
  auto* C = new TVisualizationControl2D(&Window);
  C->setGeometry(0, 0, 100, 100);
  auto* Other = new QWidget(&Window);
  Other->setFocusPolicy(Qt::StrongFocus);
  Other->setGeometry(100, 0, 100, 100);
  Window.show();
  // hasFocus is true only in the active window, so without this neither check on the focus would
  // mean anything.
  QApplication::setActiveWindow(&Window);
  // The focus starts on the other widget, so the control can have it later only by taking it from
  // there.
  Other->setFocus();
  QTest::mouseClick(C, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_FALSE(C->hasFocus());
  C->SetTabStop(true);
  QTest::mouseClick(C, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(C->hasFocus());
}

TEST(Navigation, ArrowKeysStepTenPixelsOrOneWithAlt) {
  struct Case {
    Qt::Key Key;
    Qt::KeyboardModifiers Modifiers;
    // The shift of the view, positive to the right and up. Up with DY = 10 raises both y bounds by
    // 10 * 0.1 = 1; Down with Alt lowers them by 0.1.
    TKvR DX, DY;  // in client pixels
  } Cases[] = {
      {Qt::Key_Right, Qt::NoModifier, 10, 0},   {Qt::Key_Right, Qt::AltModifier, 1, 0},
      {Qt::Key_Right, Qt::ControlModifier, 10, 0}, {Qt::Key_Right, Qt::ShiftModifier, 10, 0},
      {Qt::Key_Left, Qt::NoModifier, -10, 0},   {Qt::Key_Up, Qt::NoModifier, 0, 10},
      {Qt::Key_Down, Qt::AltModifier, 0, -1},
  };
  for (const Case& K : Cases) {
    // A new control for each case, so that the steps do not add up.
    auto C = MakeControl(400, 200);
    C->SetTabStop(true);
    EventLog Log(*C);
    QTest::keyClick(C.get(), K.Key, K.Modifiers);
    const TKvR PX = 20.0L / 400, PY = 20.0L / 200;
    // Compared exactly in extended precision, so the control's own sum must round as this
    // expression does.
    EXPECT_EQ(C->XMin, -10 + K.DX * PX) << K.Key;
    EXPECT_EQ(C->XMax, 10 + K.DX * PX) << K.Key;
    EXPECT_EQ(C->YMin, -10 + K.DY * PY) << K.Key;
    EXPECT_EQ(C->YMax, 10 + K.DY * PY) << K.Key;
    EXPECT_EQ(Log.StartMoves, 1);
    EXPECT_EQ(Log.EndMoves, 1);
    EXPECT_FALSE(C->PresentedImage().isNull());
  }
}

TEST(Navigation, OtherKeysAndSuppressedKeysDoNothing) {
  auto C = MakeControl(400, 200);
  EventLog Log(*C);
  QTest::keyClick(C.get(), Qt::Key_A);
  int Seen = 0;
  C->OnKeyDown = [&](QObject*, int& Key, Qt::KeyboardModifiers) {
    ++Seen;
    // The key is passed by reference; setting it to 0 tells the control to ignore the press, so
    // the view stays where it is.
    Key = 0;
  };
  QTest::keyClick(C.get(), Qt::Key_Right);
  EXPECT_EQ(Seen, 1);
  EXPECT_EQ(Log.StartMoves, 0);
  EXPECT_EQ(C->XMin, -10);
}

TEST(Navigation, WheelZoomsAboutTheViewCentre) {
  struct Case {
    int Delta;
    // Half the view's width after one wheel step of 120, starting from 1.5: 1.5 * 0.97 = 1.455
    // inwards and 1.5 * 1.03 = 1.545 outwards.
    double Half;
  } Cases[] = {{120, 1.455}, {-120, 1.545}};
  for (const Case& K : Cases) {
    auto C = MakeControl(300, 300);
    C->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
    EventLog Log(*C);
    SendWheel(*C, K.Delta);
    EXPECT_NEAR(double(C->XMin), -K.Half, 1e-15);
    EXPECT_NEAR(double(C->XMax), K.Half, 1e-15);
    EXPECT_NEAR(double(C->YMin), -K.Half, 1e-15);
    EXPECT_NEAR(double(C->YMax), K.Half, 1e-15);
    EXPECT_EQ(Log.StartMoves, 1);
    EXPECT_EQ(Log.EndMoves, 1);
  }
}

TEST(Navigation, AnOwnWheelHandlerReplacesTheZoom) {
  auto C = MakeControl(300, 300);
  int Deltas = 0;
  // The bool is left as it was passed in: the presence of a handler alone is enough to keep the
  // view from zooming.
  C->OnMouseWheel = [&](QObject*, Qt::KeyboardModifiers, int Delta, QPoint, bool&) { Deltas += Delta; };
  SendWheel(*C, 240);
  EXPECT_EQ(Deltas, 240);
  EXPECT_EQ(C->XMin, -10);
}

TEST(Navigation, ArrowKeysReachTheControlPastWindowShortcuts) {
  QWidget Window;
  auto* C = new TVisualizationControl2D(&Window);
  C->SetTabStop(true);
  C->setGeometry(0, 0, 100, 100);
  int Triggered = 0;
  auto* Action = new QAction(&Window);
  // Qt offers a key to the focused widget as a shortcut override before it looks for shortcuts.
  // Unless the control accepts that offer, this action takes the key and the view does not move.
  Action->setShortcut(QKeySequence(Qt::Key_Right));
  Window.addAction(Action);
  QObject::connect(Action, &QAction::triggered, [&] { ++Triggered; });
  Window.show();
  QApplication::setActiveWindow(&Window);
  C->setFocus();
  QTest::keyClick(C, Qt::Key_Right);
  EXPECT_EQ(Triggered, 0);
  EXPECT_GT(C->XMin, -10);
}

TEST(Navigation, ZeroSizeClientMakesStepsInvalidWithoutFailing) {
  auto C = MakeControl(0, 0);
  QTest::keyClick(C.get(), Qt::Key_Right);
  // Without pixels a step has no size in world units, so the view is no longer valid. The two
  // calls after this have no expectation of their own; they only have to return.
  EXPECT_FALSE(C->IsViewValid());
  C->Redraw();
  C->Present();
}
