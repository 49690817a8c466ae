// View → Back and Forward: every settled change of view is a step.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QTest>
#include <array>
#include <functional>
#include <vector>

#include "MainWindowFixture.h"

namespace {

using TEdges = std::array<TKvR, 4>;

class WindowHistory : public MainWindow {
 protected:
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
  // The change's picture drawn and its move, if any, ended.
  void Settle() {
    QCoreApplication::processEvents();
    if (probe().FMoving) w().EndMoveTimer();
    QCoreApplication::processEvents();
  }
  TEdges Edges() { return {plot().XMin, plot().XMax, plot().YMin, plot().YMax}; }
  void ExpectEdges(const TEdges& E) {
    // Exactly: the extended values, not their doubles.
    EXPECT_TRUE(Edges() == E) << double(plot().XMin) << " " << double(plot().XMax) << " want "
                              << double(E[0]) << " " << double(E[1]);
  }
  bool CanBack() { return probe().aBack->isEnabled(); }
  bool CanForward() { return probe().aForward->isEnabled(); }
};

TEST_F(WindowHistory, BackAndForwardRestoreEachChangeOfViewExactly) {
  CreateFocused();
  EXPECT_FALSE(CanBack());
  EXPECT_FALSE(CanForward());
  // The fitted y edges, and those of the moves, have no exact double: a round trip through
  // double would show.
  struct TChange {
    const char* Name;
    std::function<void()> Do;
  };
  const std::vector<TChange> changes = {
      {"zoom in", [&] { Key(Qt::Key_Plus); }},
      {"zoom out", [&] { Key(Qt::Key_Minus); }},
      {"wheel",
       [&] {
         QWheelEvent wheel(QPointF(300, 200), plot().mapToGlobal(QPointF(300, 200)), QPoint(),
                           QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
         QApplication::sendEvent(&plot(), &wheel);
       }},
      {"arrow keys (one step)",
       [&] {
         Key(Qt::Key_Left);
         Key(Qt::Key_Left);
         Key(Qt::Key_Up);
       }},
      {"left drag",
       [&] {
         SendMouse(QEvent::MouseButtonPress, QPoint(200, 200), Qt::LeftButton, Qt::LeftButton);
         SendMouse(QEvent::MouseMove, QPoint(260, 230), Qt::NoButton, Qt::LeftButton);
         SendMouse(QEvent::MouseMove, QPoint(320, 260), Qt::NoButton, Qt::LeftButton);
         SendMouse(QEvent::MouseButtonRelease, QPoint(320, 260), Qt::LeftButton, Qt::NoButton);
       }},
      {"zoom to a box",
       [&] {
         SendMouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::RightButton, Qt::RightButton);
         SendMouse(QEvent::MouseMove, QPoint(400, 200), Qt::NoButton, Qt::RightButton);
         SendMouse(QEvent::MouseButtonRelease, QPoint(400, 200), Qt::RightButton, Qt::NoButton);
       }},
      {"centre at",
       [&] {
         Key(Qt::Key_C);
         Click(QPoint(500, 300));
       }},
      {"default view", [&] { Key(Qt::Key_0); }},
  };
  std::vector<TEdges> views = {Edges()};
  for (const TChange& c : changes) {
    SCOPED_TRACE(c.Name);
    c.Do();
    Settle();
    ASSERT_FALSE(Edges() == views.back());
    views.push_back(Edges());
    EXPECT_TRUE(CanBack());
    EXPECT_FALSE(CanForward());
  }
  // Backspace steps back through every view to the first, then Shift+Backspace forward again.
  for (std::size_t i = views.size() - 1; i-- > 0;) {
    SCOPED_TRACE(i);
    Key(Qt::Key_Backspace);
    Settle();
    ExpectEdges(views[i]);
    EXPECT_EQ(CanBack(), i > 0);
    EXPECT_TRUE(CanForward());
  }
  Key(Qt::Key_Backspace);  // nothing before the first
  Settle();
  ExpectEdges(views[0]);
  for (std::size_t i = 1; i < views.size(); ++i) {
    SCOPED_TRACE(i);
    Key(Qt::Key_Backspace, Qt::ShiftModifier);
    Settle();
    ExpectEdges(views[i]);
    EXPECT_TRUE(CanBack());
    EXPECT_EQ(CanForward(), i + 1 < views.size());
  }
}

TEST_F(WindowHistory, ANewChangeAfterBackDropsTheStepsAheadAndTheMouseButtonsStep) {
  CreateFocused();
  const TEdges start = Edges();
  Key(Qt::Key_Plus);
  Settle();
  const TEdges zoomed = Edges();
  SendMouse(QEvent::MouseButtonPress, QPoint(50, 50), Qt::BackButton, Qt::BackButton);
  SendMouse(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::BackButton, Qt::NoButton);
  Settle();
  ExpectEdges(start);
  EXPECT_FALSE(CanBack());
  SendMouse(QEvent::MouseButtonPress, QPoint(50, 50), Qt::ForwardButton, Qt::ForwardButton);
  SendMouse(QEvent::MouseButtonRelease, QPoint(50, 50), Qt::ForwardButton, Qt::NoButton);
  Settle();
  ExpectEdges(zoomed);
  EXPECT_FALSE(CanForward());

  // Back, then zoom out: the zoomed view is gone from ahead.
  Key(Qt::Key_Backspace);
  Settle();
  EXPECT_TRUE(CanForward());
  Key(Qt::Key_Minus);
  Settle();
  EXPECT_FALSE(CanForward());
  const TEdges zoomedOut = Edges();
  Key(Qt::Key_Backspace);
  Settle();
  ExpectEdges(start);
  Key(Qt::Key_Backspace, Qt::ShiftModifier);
  Settle();
  ExpectEdges(zoomedOut);
}

TEST_F(WindowHistory, TheCommandsAreOnTheViewMenuWithTheirKeys) {
  CreateFocused();
  EXPECT_EQ(probe().aBack->shortcut(), QKeySequence(Qt::Key_Backspace));
  EXPECT_EQ(probe().aForward->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Backspace));
  // No other command of the window takes either key.
  for (QAction* action : w().findChildren<QAction*>()) {
    if (action == probe().aBack || action == probe().aForward) continue;
    for (const QKeySequence& key : action->shortcuts()) {
      EXPECT_NE(key, QKeySequence(Qt::Key_Backspace)) << action->objectName().toStdString();
      EXPECT_NE(key, QKeySequence(Qt::SHIFT | Qt::Key_Backspace))
          << action->objectName().toStdString();
    }
  }
  bool listed = false;
  for (const auto& row : w().ShortcutRows())
    listed |= row.Menu.contains(QStringLiteral("View")) && row.Command.contains("Back") &&
              row.Shortcuts.contains(QStringLiteral("Backspace"));
  EXPECT_TRUE(listed);
  // An edit box of the window with the focus keeps its Backspace.
  Key(Qt::Key_Plus);
  Settle();
  const TEdges zoomed = Edges();
  auto* edit = new QLineEdit(&w());
  edit->show();
  edit->setFocus();
  QTest::keyClicks(edit, QStringLiteral("ab"));
  QTest::keyClick(edit, Qt::Key_Backspace);
  Settle();
  EXPECT_EQ(edit->text(), QStringLiteral("a"));
  ExpectEdges(zoomed);
  delete edit;
  plot().setFocus();
  // Alt with an arrow key stays the one-pixel step: no history step until it settles, and then
  // Back undoes it.
  const TEdges before = Edges();
  Key(Qt::Key_Right, Qt::AltModifier);
  Settle();
  EXPECT_FALSE(Edges() == before);
  Key(Qt::Key_Backspace);
  Settle();
  ExpectEdges(before);
}

}  // namespace
