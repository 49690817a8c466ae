// The view state, its conversions and navigation by mouse, keys and wheel (driven with
// real input events).
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ControlFixture.h"
#include "Wait.h"

TEST(View, ConstructionGivesTheDefaultViewBlock) {
  auto C = MakeControl(400, 400);
  EXPECT_EQ(C->XMin, -10);
  EXPECT_EQ(C->XMax, 10);
  EXPECT_EQ(C->YMin, -10);
  EXPECT_EQ(C->YMax, 10);
  EXPECT_EQ(C->ViewWidth, 20);
  EXPECT_EQ(C->ViewHeight, 20);
  EXPECT_EQ(C->OriginFracX, 0.5L);
  EXPECT_EQ(C->OriginFracY, 0.5L);
  EXPECT_EQ(C->OriginFracYFlipped, 0.5L);
  EXPECT_EQ(C->PixelSizeX, 20.0L / 400);
  EXPECT_EQ(C->FrameWidth(), 400);
  EXPECT_EQ(C->BgColor, 0u);
  EXPECT_TRUE(C->PostProcessing.Empty());
  EXPECT_EQ(C->PointSetRef, nullptr);
  EXPECT_EQ(C->PixmapRef, nullptr);
  ASSERT_EQ(C->DrawJobs.size(), 1u);
  EXPECT_EQ(C->DrawJobs[0].Kind, diNone);
  EXPECT_TRUE(C->DrawJobs[0].Name.isEmpty());
  EXPECT_TRUE(C->XAxis.Visible);
  EXPECT_EQ(C->XAxis.TickLength, 8);
  EXPECT_EQ(C->YAxis.HalfLength, 5);
  EXPECT_TRUE(std::isinf(C->YAxis.Reserved2));
}

TEST(View, SetViewDerivesTheRestAndThePixelSize) {
  auto C = MakeControl(300, 200);
  C->SetView(-1, 2, 4, 8);
  EXPECT_EQ(C->ViewWidth, 3);
  EXPECT_EQ(C->ViewHeight, 4);
  EXPECT_EQ(C->OriginFracX, 1.0L / 3);
  EXPECT_EQ(C->OriginFracY, -1.0L);
  EXPECT_EQ(C->OriginFracYFlipped, 2.0L);
  EXPECT_EQ(C->PixelSizeX, 3.0L / 300);
  EXPECT_EQ(C->PixelSizeY, 4.0L / 200);
}

TEST(View, Validity) {
  auto C = MakeControl(10, 10);
  const TKvR NaN = std::numeric_limits<TKvR>::quiet_NaN();
  struct Case {
    TKvR X1, X2, Y1, Y2;
    bool Valid;
  } Cases[] = {
      {-1, 1, -1, 1, true},  {1, 1, 0, 1, false},   {0, 1, 2, 1, false},
      {NaN, 1, 0, 1, false}, {0, 1, 0, NaN, false},
  };
  for (const Case& K : Cases) {
    C->SetView(K.X1, K.X2, K.Y1, K.Y2);
    EXPECT_EQ(C->IsViewValid(), K.Valid) << double(K.X1) << " " << double(K.X2);
  }
}

TEST(View, ConversionsOfTheDefaultView) {
  auto C = MakeControl(400, 400);
  EXPECT_EQ(C->WorldToPixelX(0), 200);
  EXPECT_EQ(C->WorldToPixelY(10), 0);
  EXPECT_EQ(C->WorldToPixelY(-10), 400);
  EXPECT_EQ(C->WorldToPixel(RealVector3(10, 10, 255)), QPoint(400, 0));
  EXPECT_EQ(C->PixelToWorldX(0), -10);
  // The world y of the top row is 10; PixelToWorldY returns it negated.
  EXPECT_EQ(C->PixelToWorldY(0), -10);
  EXPECT_EQ(C->PixelToWorldY(100), -5);
  const TKvRArray P = C->PixelToWorld(QPoint(300, 100));
  ASSERT_EQ(P.size(), 2u);
  EXPECT_EQ(P[0], 5);
  EXPECT_EQ(P[1], -5);
  EXPECT_EQ(C->WorldDXToPixels(1), 20);
  EXPECT_EQ(C->WorldDYToPixels(0.5L), 10);
  EXPECT_EQ(C->WorldDXToPixelsRounded(0.025L), 0);  // 0.5 -> 0
  EXPECT_EQ(C->WorldDXToPixelsRounded(0.075L), 2);  // 1.5 -> 2
}

TEST(View, HalfwayPositionsRoundToEven) {
  auto C = MakeControl(16, 16);
  C->SetView(-8, 8, -8, 8);
  EXPECT_EQ(C->WorldToPixelX(0.5L), 8);    // 8.5
  EXPECT_EQ(C->WorldToPixelX(1.5L), 10);   // 9.5
  EXPECT_EQ(C->WorldToPixelX(-0.5L), 8);   // 7.5
  EXPECT_EQ(C->WorldToPixelY(0.5L), 8);    // 7.5
  EXPECT_EQ(C->WorldToPixelY(-1.5L), 10);  // 9.5
}

TEST(View, PositionsBeyond32BitsSaturate) {
  auto C = MakeControl(100, 100);
  C->SetView(-1e-300L, 1e-300L, -1e-300L, 1e-300L);
  EXPECT_EQ(C->WorldToPixelX(1), INT_MAX);
  EXPECT_EQ(C->WorldToPixelX(-1), INT_MIN);
  EXPECT_EQ(C->WorldToPixelY(1), INT_MIN);
  EXPECT_EQ(C->WorldToPixelX(std::numeric_limits<TKvR>::quiet_NaN()), INT_MIN);
  C->SetView(0, 0, 0, 0);  // meaningless numbers, no failure
  (void)C->WorldToPixelX(1);
  (void)C->WorldDXToPixelsRounded(1);
}

TEST(View, FitAspect) {
  auto C = MakeControl(800, 400);
  C->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  C->FitAspect(false);
  EXPECT_EQ(C->XMin, -1.5L);
  EXPECT_EQ(C->XMax, 1.5L);
  EXPECT_EQ(C->YMin, -0.75L);
  EXPECT_EQ(C->YMax, 0.75L);
  C->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  C->FitAspect(true);
  EXPECT_EQ(C->XMin, -3);
  EXPECT_EQ(C->XMax, 3);
  EXPECT_EQ(C->YMin, -1.5L);
  EXPECT_EQ(C->YMax, 1.5L);
}

TEST(View, FitAspectRedrawsButDoesNotPresent) {
  auto C = MakeControl(40, 20);
  C->BgColor = 0x0000FF;
  C->FitAspect(false);
  EXPECT_EQ(RGBAt(C->Frame(), 5, 5), 0xFF0000u);
  EXPECT_TRUE(C->PresentedImage().isNull());
}

namespace {

// Records the navigation events of a control.
struct EventLog {
  int FStartMoves = 0;
  int FEndMoves = 0;
  int FCoordUpdates = 0;
  TKvR FLastX = 0, FLastY = 0;

  explicit EventLog(TVisualizationControl2D& C) {
    C.OnStartMove = [this](QObject*) { ++FStartMoves; };
    C.OnEndMove = [this](QObject*) { ++FEndMoves; };
    C.OnCoordUpdate = [this](TKvR X, TKvR Y) {
      ++FCoordUpdates;
      FLastX = X;
      FLastY = Y;
    };
  }
};

// A mouse event at logical position Pos, sent straight to W (also where Pos is outside it).
void SendMouse(QWidget& W, QEvent::Type Type, QPointF Pos, Qt::MouseButton Button,
               Qt::MouseButtons Buttons, Qt::KeyboardModifiers Modifiers = Qt::NoModifier) {
  QMouseEvent Event(Type, Pos, W.mapToGlobal(Pos), Button, Buttons, Modifiers);
  QApplication::sendEvent(&W, &Event);
}

void SendWheel(QWidget& W, int Delta, Qt::KeyboardModifiers Modifiers = Qt::NoModifier,
               QPointF Pos = QPointF(10, 10)) {
  QWheelEvent Event(Pos, W.mapToGlobal(Pos), QPoint(), QPoint(0, Delta), Qt::NoButton,
                    Modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&W, &Event);
}

}  // namespace

TEST(Navigation, DraggingMovesTheViewAgainstTheMouse) {
  auto C = MakeControl(400, 200);
  EventLog Log(*C);
  QTest::mousePress(C.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
  EXPECT_EQ(C->LastMouseX, 100);
  QTest::mouseMove(C.get(), QPoint(102, 101));
  QTest::mouseMove(C.get(), QPoint(105, 103));
  EXPECT_EQ(Log.FStartMoves, 2);  // once per move while the button is held
  EXPECT_EQ(Log.FEndMoves, 0);
  // 5 pixels right and 3 down: -0.25 in x, +0.3 in y.
  EXPECT_NEAR(double(C->XMin), -10.25, 1e-15);
  EXPECT_NEAR(double(C->XMax), 9.75, 1e-15);
  EXPECT_NEAR(double(C->YMin), -9.7, 1e-15);
  EXPECT_NEAR(double(C->YMax), 10.3, 1e-15);
  // The coordinates reported belong to the view after the step: x' and the world y.
  EXPECT_EQ(Log.FCoordUpdates, 2);
  EXPECT_EQ(Log.FLastX, C->PixelToWorldX(105));
  EXPECT_EQ(Log.FLastY, -C->PixelToWorldY(103));
  EXPECT_FALSE(C->PresentedImage().isNull());  // each step redraws and presents
  QTest::mouseRelease(C.get(), Qt::LeftButton, Qt::NoModifier, QPoint(105, 103));
  EXPECT_EQ(Log.FEndMoves, 1);
}

TEST(Navigation, MovingWithoutButtonOnlyReportsCoordinates) {
  auto C = MakeControl(400, 400);
  EventLog Log(*C);
  QTest::mouseMove(C.get(), QPoint(300, 100));
  EXPECT_EQ(Log.FStartMoves, 0);
  EXPECT_EQ(Log.FEndMoves, 0);
  EXPECT_EQ(Log.FCoordUpdates, 1);
  EXPECT_EQ(Log.FLastX, 5);
  EXPECT_EQ(Log.FLastY, 5);
  EXPECT_EQ(C->XMin, -10);
  EXPECT_EQ(C->LastMouseX, 300);
  EXPECT_EQ(C->LastMouseY, 100);
}

TEST(Navigation, AnyButtonReleaseEndsAMoveAndTheMiddleButtonDoesNotDrag) {
  auto C = MakeControl(400, 400);
  EventLog Log(*C);
  int Downs = 0;
  C->OnMouseDown = [&](QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers, int X,
                       int Y) {
    EXPECT_EQ(Sender, C.get());
    EXPECT_EQ(Button, Qt::MiddleButton);
    EXPECT_EQ(X, 50);
    EXPECT_EQ(Y, 60);
    ++Downs;
  };
  QTest::mousePress(C.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(50, 60));
  EXPECT_EQ(Downs, 1);  // on the press
  QTest::mouseMove(C.get(), QPoint(80, 90));
  QTest::mouseRelease(C.get(), Qt::MiddleButton, Qt::NoModifier, QPoint(80, 90));
  EXPECT_EQ(Downs, 1);
  C->OnMouseDown = nullptr;
  EXPECT_EQ(Log.FStartMoves, 0);
  EXPECT_EQ(Log.FEndMoves, 1);
  EXPECT_EQ(C->XMin, -10);
  QTest::mouseClick(C.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_EQ(Log.FEndMoves, 2);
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
  QApplication::setActiveWindow(&Window);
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
    TKvR DX, DY;  // in client pixels
  } Cases[] = {
      {Qt::Key_Right, Qt::NoModifier, 10, 0},      {Qt::Key_Right, Qt::AltModifier, 1, 0},
      {Qt::Key_Right, Qt::ControlModifier, 10, 0}, {Qt::Key_Right, Qt::ShiftModifier, 10, 0},
      {Qt::Key_Left, Qt::NoModifier, -10, 0},      {Qt::Key_Up, Qt::NoModifier, 0, 10},
      {Qt::Key_Down, Qt::AltModifier, 0, -1},
  };
  for (const Case& K : Cases) {
    auto C = MakeControl(400, 200);
    C->SetTabStop(true);
    EventLog Log(*C);
    QTest::keyClick(C.get(), K.Key, K.Modifiers);
    const TKvR PX = 20.0L / 400, PY = 20.0L / 200;
    EXPECT_EQ(C->XMin, -10 + K.DX * PX) << K.Key;
    EXPECT_EQ(C->XMax, 10 + K.DX * PX) << K.Key;
    EXPECT_EQ(C->YMin, -10 + K.DY * PY) << K.Key;
    EXPECT_EQ(C->YMax, 10 + K.DY * PY) << K.Key;
    EXPECT_EQ(Log.FStartMoves, 1);
    EXPECT_EQ(Log.FEndMoves, 1);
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
    Key = 0;
  };
  QTest::keyClick(C.get(), Qt::Key_Right);
  EXPECT_EQ(Seen, 1);
  EXPECT_EQ(Log.FStartMoves, 0);
  EXPECT_EQ(C->XMin, -10);
}

TEST(Navigation, WheelZoomsAboutTheViewCentre) {
  struct Case {
    int Delta;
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
    EXPECT_EQ(Log.FStartMoves, 1);
    EXPECT_EQ(Log.FEndMoves, 1);
  }
}

// Ctrl+wheel zooms about the point under the pointer, tenfold in four notches; the plain wheel
// keeps zooming about the centre whatever the pointer.
TEST(Navigation, CtrlWheelZoomsAboutThePointer) {
  auto C = MakeControl(300, 300);
  C->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  const QPoint pointer(75, 240);
  const TKvR x = C->PixelToWorldX(pointer.x()), y = -C->PixelToWorldY(pointer.y());
  EventLog Log(*C);
  for (int notch = 0; notch < 4; ++notch) SendWheel(*C, 120, Qt::ControlModifier, pointer);
  EXPECT_EQ(Log.FStartMoves, 4);
  EXPECT_EQ(Log.FEndMoves, 4);
  EXPECT_NEAR(double(C->ViewWidth), 0.3, 1e-12);
  EXPECT_NEAR(double(C->ViewHeight), 0.3, 1e-12);
  // The point under the pointer stays there.
  EXPECT_NEAR(double(C->PixelToWorldX(pointer.x())), double(x), double(C->PixelSizeX));
  EXPECT_NEAR(double(-C->PixelToWorldY(pointer.y())), double(y), double(C->PixelSizeY));
  SendWheel(*C, -480, Qt::ControlModifier, pointer);  // a wheel of finer steps: its sum counts
  EXPECT_NEAR(double(C->ViewWidth), 3, 1e-12);
  EXPECT_NEAR(double(C->XMin), -1.5, 1e-12);
  EXPECT_NEAR(double(C->YMax), 1.5, 1e-12);

  SendWheel(*C, 120, Qt::NoModifier, pointer);
  EXPECT_NEAR(double(C->XMin + C->XMax) / 2, 0, 1e-12);
  EXPECT_NEAR(double(C->ViewWidth), 3 * 0.97, 1e-12);
}

// Away from the origin the edges run out of precision long before the extents do: near
// x = 0.5 the x extent cannot shrink below a few units in the last place (some 1e-19)
// while the y extent, at 0, could go on for thousands of orders of magnitude.
TEST(Navigation, WheelZoomKeepsTheShapeOfTheViewAtThePrecisionLimit) {
  auto C = MakeControl(40, 40);
  C->SetTabStop(true);
  C->SetView(0.5L - 1.5L, 0.5L + 1.5L, -1.5L, 1.5L);
  auto Shape = [&] { return static_cast<double>(C->ViewWidth / C->ViewHeight); };
  for (int Notch = 0; Notch < 1800; ++Notch) {
    const TKvR W = C->ViewWidth, H = C->ViewHeight;
    SendWheel(*C, 120);
    ASSERT_NEAR(Shape(), 1.0, 1e-3) << "notch " << Notch << " in";
    // Both shrink, or (at the limit) neither does.
    ASSERT_EQ(C->ViewWidth < W, C->ViewHeight < H) << "notch " << Notch << " in";
  }
  EXPECT_GT(C->ViewWidth, 0);
  EXPECT_LT(C->ViewWidth, 1e-12L);
  for (int Notch = 0; Notch < 2500; ++Notch) {
    const TKvR W = C->ViewWidth, H = C->ViewHeight;
    SendWheel(*C, -120);
    ASSERT_GT(C->ViewWidth, W) << "notch " << Notch << " out";
    ASSERT_GT(C->ViewHeight, H) << "notch " << Notch << " out";
    ASSERT_NEAR(Shape(), 1.0, 1e-3) << "notch " << Notch << " out";
  }
  const TKvR XMin = C->XMin;
  QTest::keyClick(C.get(), Qt::Key_Right);
  EXPECT_GT(C->XMin, XMin);
}

// A view squeezed to a few units in the last place on one axis grows on both.
TEST(Navigation, WheelZoomOutGrowsBothAxesOfASqueezedView) {
  auto C = MakeControl(40, 40);
  const TKvR X = 0.5L;
  C->SetView(X, std::nextafter(X, 1.0L), -1e-30L, 1e-30L);
  for (int Notch = 0; Notch < 100; ++Notch) {
    const TKvR W = C->ViewWidth, H = C->ViewHeight;
    SendWheel(*C, -120);
    ASSERT_GT(C->ViewWidth, W) << Notch;
    ASSERT_GT(C->ViewHeight, H) << Notch;
  }
}

// Held down, zoom out (the command's step of 2, or the wheel's notch towards the user) grows
// the view until a step would take an edge to the limit of the axes' exact numbers; from there
// the view stays as it is, valid, and zooming in shrinks it again.
TEST(Navigation, ZoomOutStopsBeforeTheLimitOfTheAxes) {
  struct Case {
    const char* Name;
    std::function<void(TVisualizationControl2D&)> Out, In;
    int Steps;
    TKvR Factor;
  } Cases[] = {
      {"command", [](TVisualizationControl2D& C) { C.ZoomAboutCentre(2); },
       [](TVisualizationControl2D& C) { C.ZoomAboutCentre(0.5L); }, 200, 2},
      {"wheel", [](TVisualizationControl2D& C) { SendWheel(C, -120); },
       [](TVisualizationControl2D& C) { SendWheel(C, 120); }, 2500, 1.03L},
  };
  const TKvR Limit = TVisualizationControl2D::kZoomOutLimit;
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    auto C = MakeControl(300, 200);
    C->SetView(0.25L - 1.5L, 0.25L + 1.5L, -1, 1);
    auto Largest = [&] {
      return std::max(
          {std::fabs(C->XMin), std::fabs(C->XMax), std::fabs(C->YMin), std::fabs(C->YMax)});
    };
    int Grown = 0, Kept = 0;
    for (int Step = 0; Step < K.Steps; ++Step) {
      const TKvR W = C->ViewWidth, H = C->ViewHeight;
      K.Out(*C);
      ASSERT_TRUE(C->IsViewValid()) << Step;
      ASSERT_LT(Largest(), Limit) << Step;
      if (C->ViewWidth > W) {
        ASSERT_EQ(Kept, 0) << Step << ": grew again after it had stopped";
        ASSERT_GT(C->ViewHeight, H) << Step;
        ++Grown;
      } else {
        ASSERT_EQ(C->ViewWidth, W) << Step;
        ASSERT_EQ(C->ViewHeight, H) << Step;
        ++Kept;
      }
    }
    EXPECT_GT(Kept, 0);
    // It stopped only because the next step would have crossed the limit.
    EXPECT_GE(Largest() * K.Factor * 1.01L, Limit);
    const TKvR W = C->ViewWidth;
    K.In(*C);
    EXPECT_LT(C->ViewWidth, W);
    EXPECT_NEAR(double(C->ViewWidth / W), double(K.Factor == 2 ? 0.5L : 0.97L), 1e-9);
  }
  // A view set beyond the limit is not taken further, and zooming in still works.
  auto C = MakeControl(300, 200);
  C->SetView(-1e30L, 1e30L, -1e30L, 1e30L);
  C->ZoomAboutCentre(2);
  EXPECT_EQ(C->XMax, 1e30L);
  C->ZoomAboutCentre(0.5L);
  EXPECT_EQ(C->XMax, 5e29L);
}

TEST(Navigation, AnOwnWheelHandlerReplacesTheZoom) {
  auto C = MakeControl(300, 300);
  int Deltas = 0;
  C->OnMouseWheel = [&](QObject*, Qt::KeyboardModifiers, int Delta, QPoint, bool&) {
    Deltas += Delta;
  };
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
  EXPECT_FALSE(C->IsViewValid());
  C->Redraw();
  C->Present();
}

// ---- Zoom box ----------------------------------------------------------------------------

namespace {

// A right-button drag from From over Via to To, released there.
void RightDrag(QWidget& W, QPoint From, std::initializer_list<QPoint> Via, QPoint To) {
  SendMouse(W, QEvent::MouseButtonPress, From, Qt::RightButton, Qt::RightButton);
  for (QPoint P : Via) SendMouse(W, QEvent::MouseMove, P, Qt::NoButton, Qt::RightButton);
  SendMouse(W, QEvent::MouseMove, To, Qt::NoButton, Qt::RightButton);
  SendMouse(W, QEvent::MouseButtonRelease, To, Qt::RightButton, Qt::NoButton);
}

}  // namespace

// On 400 x 200 pixels showing [-10, 10] x [-5, 5] (0.05 a pixel both ways) the box keeps its
// centre and grows on its short axis to the plot's 2 : 1, clamped to the plot first; a drag
// that came back to a box under 4 pixels both ways zooms nothing and clicks nothing.
TEST(ZoomBox, ARightDragMakesTheViewTheBoxInThePlotsShape) {
  struct Case {
    const char* Name;
    QPoint From;
    std::initializer_list<QPoint> Via;
    QPoint To;
    bool Zooms;
    TKvR XMin, XMax, YMin, YMax;
  } Cases[] = {
      {"wider than the plot", {100, 50}, {}, {300, 100}, true, -5, 5, -1.25L, 3.75L},
      {"up and to the left", {300, 100}, {}, {100, 50}, true, -5, 5, -1.25L, 3.75L},
      {"taller than the plot", {100, 20}, {}, {140, 180}, true, -12, 4, -4, 4},
      {"a flat line", {100, 100}, {}, {300, 102}, true, -5, 5, -2.55L, 2.45L},
      {"out past the bottom right", {300, 150}, {}, {500, 250}, true, 5, 10, -5, -2.5L},
      {"out past the top left", {100, 50}, {}, {-50, -30}, true, -10, -5, 2.5L, 5},
      {"back to a tiny box", {200, 100}, {{220, 120}}, {203, 97}, false, -10, 10, -5, 5},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    auto C = MakeControl(400, 200);
    C->SetView(-10, 10, -5, 5);
    EventLog Log(*C);
    int Downs = 0;
    C->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++Downs; };
    RightDrag(*C, K.From, K.Via, K.To);
    EXPECT_NEAR(double(C->XMin), double(K.XMin), 1e-15);
    EXPECT_NEAR(double(C->XMax), double(K.XMax), 1e-15);
    EXPECT_NEAR(double(C->YMin), double(K.YMin), 1e-15);
    EXPECT_NEAR(double(C->YMax), double(K.YMax), 1e-15);
    EXPECT_EQ(Log.FStartMoves, K.Zooms ? 1 : 0);
    EXPECT_EQ(Log.FEndMoves, 1);
    EXPECT_EQ(Downs, 0);
    EXPECT_EQ(C->PresentedImage().isNull(), !K.Zooms);  // a zoom redraws and presents
  }
}

// A right press that moves less than 4 pixels either way is a click: OnMouseDown comes with
// the release, with the press's position and modifier keys, before OnEndMove.
TEST(ZoomBox, ARightClickWithoutADragReachesOnMouseDown) {
  auto C = MakeControl(400, 200);
  std::vector<std::string> Events;
  C->OnMouseDown = [&](QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                       int Y) {
    EXPECT_EQ(Sender, C.get());
    EXPECT_EQ(Button, Qt::RightButton);
    EXPECT_EQ(Shift, Qt::ShiftModifier);
    EXPECT_EQ(X, 100);
    EXPECT_EQ(Y, 50);
    Events.push_back("down");
  };
  C->OnStartMove = [&](QObject*) { Events.push_back("start"); };
  C->OnEndMove = [&](QObject*) { Events.push_back("end"); };
  SendMouse(*C, QEvent::MouseButtonPress, QPoint(100, 50), Qt::RightButton, Qt::RightButton,
            Qt::ShiftModifier);
  SendMouse(*C, QEvent::MouseMove, QPoint(103, 47), Qt::NoButton, Qt::RightButton);
  SendMouse(*C, QEvent::MouseButtonRelease, QPoint(103, 47), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(Events, (std::vector<std::string>{"down", "end"}));
  EXPECT_EQ(C->XMin, -10);
  EXPECT_EQ(C->YMin, -10);
  // The left button pressed during a right press makes that press a click at once.
  Events.clear();
  SendMouse(*C, QEvent::MouseButtonPress, QPoint(100, 50), Qt::RightButton, Qt::RightButton,
            Qt::ShiftModifier);
  C->OnMouseDown = [&](QObject*, Qt::MouseButton Button, Qt::KeyboardModifiers, int, int) {
    Events.push_back(Button == Qt::RightButton ? "right" : "left");
  };
  SendMouse(*C, QEvent::MouseButtonPress, QPoint(300, 150), Qt::LeftButton,
            Qt::LeftButton | Qt::RightButton);
  SendMouse(*C, QEvent::MouseButtonRelease, QPoint(300, 150), Qt::RightButton, Qt::LeftButton);
  SendMouse(*C, QEvent::MouseButtonRelease, QPoint(300, 150), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(Events, (std::vector<std::string>{"right", "left", "end", "end"}));
}

// The band is drawn over the picture on the window while the box is drawn, in black and white
// dashes that show on any background; the frame, the presented picture and exports never hold
// it, and it leaves the window with the release.
TEST(ZoomBox, TheBandIsOnTheWindowOnlyAndShowsOnAnyBackground) {
  for (const std::uint32_t Background : {0x000000u, 0xFFFFFFu, 0x0000FFu}) {
    SCOPED_TRACE(Background);
    auto C = MakeControl(400, 200);
    C->XAxis.Visible = C->YAxis.Visible = false;
    C->BgColor = Background;  // BGR
    C->Redraw();
    C->Present();
    const std::uint32_t Bg = RGBAt(C->Frame(), 0, 0);
    auto Plain = [&](const QImage& Image) {
      return CountColour(Image, Bg) == Image.width() * Image.height();
    };
    SendMouse(*C, QEvent::MouseButtonPress, QPoint(100, 50), Qt::RightButton, Qt::RightButton);
    SendMouse(*C, QEvent::MouseMove, QPoint(300, 150), Qt::NoButton, Qt::RightButton);
    QImage Screen = C->grab().toImage();
    // The outline of the box's pixels, columns 100 to 299 and rows 50 to 149: half its pixels
    // white, half black, in dashes of 4.
    const int Outline = 2 * 200 + 2 * 98;
    const int White = CountColour(Screen, 0xFFFFFFu, 100, 50, 299, 50) +
                      CountColour(Screen, 0xFFFFFFu, 100, 149, 299, 149) +
                      CountColour(Screen, 0xFFFFFFu, 100, 51, 100, 148) +
                      CountColour(Screen, 0xFFFFFFu, 299, 51, 299, 148);
    const int Black = CountColour(Screen, 0x000000u, 100, 50, 299, 50) +
                      CountColour(Screen, 0x000000u, 100, 149, 299, 149) +
                      CountColour(Screen, 0x000000u, 100, 51, 100, 148) +
                      CountColour(Screen, 0x000000u, 299, 51, 299, 148);
    EXPECT_EQ(White + Black, Outline);
    EXPECT_NEAR(White, Outline / 2, 8);
    EXPECT_NE(RGBAt(Screen, 100, 50), RGBAt(Screen, 104, 50));
    // Nothing else on the window changes.
    EXPECT_EQ(CountColour(Screen, Bg, 101, 51, 298, 148), 198 * 98);
    EXPECT_EQ(CountColour(Screen, Bg, 0, 0, 399, 49), 400 * 50);
    EXPECT_TRUE(Plain(C->Frame()));
    EXPECT_TRUE(Plain(C->CopyFrame()));
    EXPECT_TRUE(Plain(C->PresentedImage()));
    EXPECT_TRUE(Plain(C->RenderToBitmap(QSize(400, 200))));
    // The band follows the mouse.
    SendMouse(*C, QEvent::MouseMove, QPoint(200, 100), Qt::NoButton, Qt::RightButton);
    Screen = C->grab().toImage();
    EXPECT_EQ(CountColour(Screen, Bg, 101, 51, 198, 98), 98 * 48);
    EXPECT_TRUE(Plain(Screen.copy(200, 100, 200, 100)));
    EXPECT_FALSE(Plain(Screen.copy(100, 50, 100, 1)));
    SendMouse(*C, QEvent::MouseButtonRelease, QPoint(200, 100), Qt::RightButton, Qt::NoButton);
    EXPECT_NEAR(double(C->XMax), 0, 1e-15);
    EXPECT_TRUE(Plain(C->grab().toImage()));
  }
}

// Escape while the box is drawn drops it and stays with the control (a window's Escape
// shortcut does not fire); without a box Escape is the window's. Losing the focus drops the
// box too.
TEST(ZoomBox, EscapeOrTheLossOfTheFocusDropsTheBox) {
  QWidget Window;
  Window.resize(500, 200);
  auto* C = new TVisualizationControl2D(&Window);
  C->SetTabStop(true);
  C->setGeometry(0, 0, 400, 200);
  auto* Other = new QWidget(&Window);
  Other->setFocusPolicy(Qt::StrongFocus);
  Other->setGeometry(400, 0, 100, 200);
  int Cancels = 0;
  auto* Cancel = new QAction(&Window);
  Cancel->setShortcut(QKeySequence(Qt::Key_Escape));
  Window.addAction(Cancel);
  QObject::connect(Cancel, &QAction::triggered, [&] { ++Cancels; });
  Window.show();
  QApplication::setActiveWindow(&Window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
  C->XAxis.Visible = C->YAxis.Visible = false;
  C->Redraw();
  C->Present();
  EventLog Log(*C);
  for (const bool ByEscape : {true, false}) {
    SCOPED_TRACE(ByEscape ? "Escape" : "focus");
    Log.FStartMoves = Log.FEndMoves = 0;
    SendMouse(*C, QEvent::MouseButtonPress, QPoint(100, 50), Qt::RightButton, Qt::RightButton);
    ASSERT_TRUE(C->hasFocus());  // the press takes it, so that Escape reaches the box
    SendMouse(*C, QEvent::MouseMove, QPoint(300, 150), Qt::NoButton, Qt::RightButton);
    ASSERT_GT(CountColour(C->grab().toImage(), 0xFFFFFFu), 0);
    if (ByEscape)
      QTest::keyClick(C, Qt::Key_Escape);
    else
      Other->setFocus();
    EXPECT_EQ(CountColour(C->grab().toImage(), 0xFFFFFFu), 0);
    SendMouse(*C, QEvent::MouseMove, QPoint(350, 180), Qt::NoButton, Qt::RightButton);
    SendMouse(*C, QEvent::MouseButtonRelease, QPoint(350, 180), Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(CountColour(C->grab().toImage(), 0xFFFFFFu), 0);
    EXPECT_EQ(C->XMin, -10);
    EXPECT_EQ(C->XMax, 10);
    EXPECT_EQ(Log.FStartMoves, 0);
    EXPECT_EQ(Log.FEndMoves, 1);
    EXPECT_EQ(Cancels, 0);
  }
  C->setFocus();
  QTest::keyClick(C, Qt::Key_Escape);
  EXPECT_EQ(Cancels, 1);
}

// A box the numbers cannot show changes nothing: extents below the precision of the edges
// (where zooming in stops too), or edges taken to the limit of zooming out. On 400 x 200
// pixels; a box at the plot's right edge nearly as tall as the plot grows to nearly the plot's
// width, centred on the box, so about half of it lies beyond the old view.
TEST(ZoomBox, ABoxTheNumbersCannotShowChangesNothing) {
  const TKvR Ulp = std::nextafter(0.5L, 1.0L) - 0.5L;
  const TKvR Limit = TVisualizationControl2D::kZoomOutLimit;
  struct Case {
    const char* Name;
    TKvR XMin, XMax, YMin, YMax;
    QRect Box;
    bool Zooms;
  } Cases[] = {
      {"within the precision", 0.5L, 0.5L + 0x1p24L * Ulp, -1e-20L, 1e-20L, {0, 0, 40, 20}, true},
      {"below the precision", 0.5L, 0.5L + 8 * Ulp, -1e-20L, 1e-20L, {0, 0, 40, 20}, false},
      {"short of the limit", 0, Limit / 2, 0, Limit / 4, {380, 0, 20, 190}, true},
      {"up to the limit", 0, Limit * 0.9L, 0, Limit * 0.45L, {380, 0, 20, 190}, false},
      // Inside a view already beyond the limit a box zooms in.
      {"beyond the limit", -1e30L, 1e30L, -5e29L, 5e29L, {100, 50, 200, 100}, true},
      {"an invalid view", 1, 1, 0, 1, {100, 50, 200, 100}, false},
      {"under 4 pixels", -10, 10, -5, 5, {100, 50, 3, 3}, false},
      {"4 pixels wide", -10, 10, -5, 5, {100, 50, 4, 0}, true},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    auto C = MakeControl(400, 200);
    C->SetView(K.XMin, K.XMax, K.YMin, K.YMax);
    EXPECT_EQ(C->ZoomToBox(K.Box), K.Zooms);
    if (K.Zooms) {
      EXPECT_TRUE(C->IsViewValid());
      EXPECT_LT(C->ViewWidth, K.XMax - K.XMin);
      // The shape kept (to the precision the edges have).
      EXPECT_NEAR(double(C->ViewWidth / C->ViewHeight / ((K.XMax - K.XMin) / (K.YMax - K.YMin))), 1,
                  1e-5);
    } else {
      EXPECT_EQ(C->XMin, K.XMin);
      EXPECT_EQ(C->XMax, K.XMax);
      EXPECT_EQ(C->YMin, K.YMin);
      EXPECT_EQ(C->YMax, K.YMax);
    }
  }
}

// ---- Device pixel ratio ------------------------------------------------------------------
// These run at the ratio of the test's screen: 1 in the plain run, and again in runs with
// QT_SCALE_FACTOR 1.25, 1.5 and 2 (QUADRELLE_TEST_PIXEL_RATIO names the ratio such a run
// must have, so that a run that did not get it fails instead of testing ratio 1 again).

namespace {

double ScreenRatio(const QWidget& W) {
  const double Ratio = W.devicePixelRatioF();
  if (const char* Expected = std::getenv("QUADRELLE_TEST_PIXEL_RATIO")) {
    EXPECT_EQ(Ratio, std::atof(Expected)) << "the run did not get its device pixel ratio";
  }
  return Ratio;
}

}  // namespace

TEST(PixelRatio, TheFrameHasTheScreensPixelsAndIsShownOneToOne) {
  auto C = MakeControl(201, 101);
  const double R = ScreenRatio(*C);
  EXPECT_EQ(C->PixelRatio(), R);
  const int W = qRound(201 * R), H = qRound(101 * R);
  EXPECT_EQ(C->ClientWidth(), W);
  EXPECT_EQ(C->ClientHeight(), H);
  EXPECT_EQ(C->FrameWidth(), W);
  EXPECT_EQ(C->FrameHeight(), H);
  EXPECT_EQ(C->PixelSizeX, 20 / TKvR(W));
  EXPECT_EQ(C->PixelSizeY, 20 / TKvR(H));
  // A point is one device pixel of the frame, and of the window.
  TKvSet Set = MakeSet({RealVector3(C->PixelToWorldX(W / 3), -C->PixelToWorldY(H / 4), 255)});
  AnswerWith(*C, Set);
  C->AddJob(MakeJob(diColoredPointSet, QStringLiteral("p")), 0);
  C->Redraw();
  C->Present();
  EXPECT_EQ(RGBAt(C->Frame(), W / 3, H / 4), 0xFF0000u);
  EXPECT_EQ(CountColour(C->Frame(), 0xFF0000u), 1);
  EXPECT_EQ(C->PresentedImage().size(), QSize(W, H));
  EXPECT_EQ(C->PresentedImage().devicePixelRatio(), R);
  const QImage Screen = C->grab().toImage();
  ASSERT_EQ(Screen.size(), QSize(W, H));
  EXPECT_EQ(RGBAt(Screen, W / 3, H / 4), 0xFF0000u);
  EXPECT_EQ(CountColour(Screen, 0xFF0000u), 1);
  // Exports have the pixels asked for, drawn as at ratio 1; the frame keeps its own.
  const QImage Export = C->RenderToBitmap(QSize(300, 150));
  EXPECT_EQ(Export.size(), QSize(300, 150));
  EXPECT_EQ(Export.devicePixelRatio(), 1.0);
  QImage Plain(300, 150, QImage::Format_RGB32);
  TPlotPainter Painter;
  Painter.Paint(Plain, TPlotMap(*C, 300, 150), *C);
  Painter.Release();
  EXPECT_EQ(Export, Plain);
  EXPECT_EQ(C->CopyFrame().size(), QSize(W, H));
}

TEST(PixelRatio, MousePositionsAreTheDevicePixelsUnderTheCursor) {
  auto C = MakeControl(201, 101);
  const double R = ScreenRatio(*C);
  EventLog Log(*C);
  // The platform reports device pixel d at logical position d / r (fractional for r != 1).
  for (int D = 0; D < C->ClientWidth(); D += 7) {
    SendMouse(*C, QEvent::MouseMove, QPointF(D / R, D / 2 / R), Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(C->LastMouseX, D);
    ASSERT_EQ(C->LastMouseY, D / 2);
    // The read-out is the world point of that pixel.
    ASSERT_EQ(Log.FLastX, C->PixelToWorldX(D));
    ASSERT_EQ(Log.FLastY, -C->PixelToWorldY(D / 2));
  }
  // Logical 100 is world 100 / 201 of the way across, to within one device pixel.
  SendMouse(*C, QEvent::MouseMove, QPointF(100, 50), Qt::NoButton, Qt::NoButton);
  EXPECT_NEAR(double(Log.FLastX), -10 + 20 * 100 / 201.0, 20 / (201 * R));
  int DownX = -1, DownY = -1;
  C->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y) {
    DownX = X;
    DownY = Y;
  };
  SendMouse(*C, QEvent::MouseButtonPress, QPointF(40 / R, 30 / R), Qt::LeftButton, Qt::LeftButton);
  EXPECT_EQ(DownX, 40);
  EXPECT_EQ(DownY, 30);
  SendMouse(*C, QEvent::MouseButtonRelease, QPointF(40 / R, 30 / R), Qt::LeftButton, Qt::NoButton);
  // A right click gives the pixel of its press, with the release.
  SendMouse(*C, QEvent::MouseButtonPress, QPointF(50 / R, 20 / R), Qt::RightButton,
            Qt::RightButton);
  SendMouse(*C, QEvent::MouseButtonRelease, QPointF(51 / R, 20 / R), Qt::RightButton, Qt::NoButton);
  EXPECT_EQ(DownX, 50);
  EXPECT_EQ(DownY, 20);
}

TEST(PixelRatio, ADragFollowsTheMouse) {
  auto C = MakeControl(201, 101);
  ScreenRatio(*C);
  const QPointF From(50, 40), To(73, 21);
  const TKvRArray Grabbed = C->PixelToWorld(C->DevicePixelAt(From));
  SendMouse(*C, QEvent::MouseButtonPress, From, Qt::LeftButton, Qt::LeftButton);
  SendMouse(*C, QEvent::MouseMove, To, Qt::LeftButton, Qt::LeftButton);
  SendMouse(*C, QEvent::MouseButtonRelease, To, Qt::LeftButton, Qt::NoButton);
  // The world point grabbed is under the cursor again.
  const TKvRArray Under = C->PixelToWorld(C->DevicePixelAt(To));
  EXPECT_NEAR(double(Under[0]), double(Grabbed[0]), 1e-12);
  EXPECT_NEAR(double(Under[1]), double(Grabbed[1]), 1e-12);
}

TEST(PixelRatio, ARightDragZoomsToTheBoxUnderTheCursor) {
  auto C = MakeControl(200, 100);
  const double R = ScreenRatio(*C);
  C->XAxis.Visible = C->YAxis.Visible = false;
  C->Redraw();
  C->Present();
  EventLog Log(*C);
  int Downs = 0;
  C->OnMouseDown = [&](QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int) { ++Downs; };
  // Three logical pixels are a click, whatever the ratio.
  RightDrag(*C, QPoint(50, 25), {}, QPoint(53, 28));
  EXPECT_EQ(Downs, 1);
  EXPECT_EQ(C->XMin, -10);
  // The band stands on the device pixels under the cursor; the frame never holds it.
  SendMouse(*C, QEvent::MouseButtonPress, QPoint(50, 25), Qt::RightButton, Qt::RightButton);
  SendMouse(*C, QEvent::MouseMove, QPoint(150, 75), Qt::NoButton, Qt::RightButton);
  const QPoint TopLeft = C->DevicePixelAt(QPoint(50, 25));
  const QPoint BottomRight = C->DevicePixelAt(QPoint(150, 75));
  const QImage Screen = C->grab().toImage();
  ASSERT_EQ(Screen.size(), C->Frame().size());
  EXPECT_GT(
      CountColour(Screen, 0xFFFFFFu, TopLeft.x(), TopLeft.y(), BottomRight.x() - 1, TopLeft.y()),
      (BottomRight.x() - TopLeft.x()) / 3);
  EXPECT_EQ(CountColour(Screen, 0xFFFFFFu, 0, 0, Screen.width() - 1, TopLeft.y() - 1), 0);
  EXPECT_EQ(CountColour(C->Frame(), 0xFFFFFFu), 0);
  SendMouse(*C, QEvent::MouseButtonRelease, QPoint(150, 75), Qt::RightButton, Qt::NoButton);
  // The middle half of the plot both ways, to within a device pixel.
  const double Pixel = 20 / (100 * R);
  EXPECT_NEAR(double(C->XMin), -5, Pixel);
  EXPECT_NEAR(double(C->XMax), 5, Pixel);
  EXPECT_NEAR(double(C->YMin), -5, Pixel);
  EXPECT_NEAR(double(C->YMax), 5, Pixel);
  EXPECT_EQ(Downs, 1);
  EXPECT_EQ(Log.FStartMoves, 1);
}

TEST(PixelRatio, ArrowKeysMoveTheLogicalStep) {
  auto C = MakeControl(200, 100);
  C->SetTabStop(true);
  C->setFocus();
  const double R = ScreenRatio(*C);
  for (const auto& [Modifiers, Step] : {std::pair{Qt::NoModifier, 10}, {Qt::AltModifier, 1}}) {
    C->SetView(-10, 10, -10, 10);
    QTest::keyClick(C.get(), Qt::Key_Right, Modifiers);
    // Step r device pixels: Step pixels of what the user sees.
    EXPECT_EQ(C->XMin, -10 + Step * TKvR(R) * C->PixelSizeX) << Step;
    EXPECT_NEAR(double(C->XMin), -10 + Step * 20 / 200.0, 1e-12) << Step;
    QTest::keyClick(C.get(), Qt::Key_Up, Modifiers);
    EXPECT_NEAR(double(C->YMin), -10 + Step * 20 / 100.0, 1e-12) << Step;
  }
}

// Run on two screens of ratios 1 and 2 (the off-screen platform's screen configuration of the
// run visualization.PixelRatio.ScreenChange); skipped where there is one screen.
TEST(PixelRatio, AWindowMovedToAScreenOfAnotherRatioIsDrawnAtIt) {
  const QList<QScreen*> Screens = QGuiApplication::screens();
  if (Screens.size() < 2 || Screens[0]->devicePixelRatio() == Screens[1]->devicePixelRatio())
    GTEST_SKIP() << "needs two screens of different device pixel ratios";
  auto C = MakeControl(100, 50);
  TKvSet Set = MakeSet({RealVector3(2, 4, 255)});
  AnswerWith(*C, Set);
  C->AddJob(MakeJob(diColoredPointSet, QStringLiteral("p")), 0);
  C->Redraw();
  C->Present();
  for (int Move = 0; Move < 3; ++Move) {
    // To the screen of the other ratio, and back, and there again.
    QScreen* const Screen =
        C->PixelRatio() == Screens[0]->devicePixelRatio() ? Screens[1] : Screens[0];
    const double R = Screen->devicePixelRatio();
    C->windowHandle()->setScreen(Screen);
    C->move(Screen->geometry().topLeft() + QPoint(10, 10));
    // The repaint of the move takes up the new ratio, re-renders and shows the frame.
    ASSERT_TRUE(WaitUntil([&] { return C->PixelRatio() == R; }, std::chrono::seconds(30)))
        << Screen->name().toStdString();
    const int W = qRound(100 * R), H = qRound(50 * R);
    EXPECT_EQ(C->FrameWidth(), W);
    EXPECT_EQ(C->FrameHeight(), H);
    EXPECT_EQ(C->PixelSizeX, 20 / TKvR(W));
    ASSERT_EQ(C->PresentedImage().size(), QSize(W, H));
    EXPECT_EQ(C->PresentedImage().devicePixelRatio(), R);
    const QPoint Point = C->WorldToPixel(RealVector2(2, 4));
    EXPECT_EQ(RGBAt(C->PresentedImage(), Point.x(), Point.y()), 0xFF0000u);
    EXPECT_EQ(CountColour(C->PresentedImage(), 0xFF0000u), 1);
  }
}
