// Helpers of the control tests: mouse events with exactly the buttons wanted, and a count
// of the paint events a widget receives.
#pragma once

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "Wait.h"

// Sends a mouse event at Pos (widget coordinates): Button is the one that changed,
// Buttons those held afterwards.
inline void SendMouse(QWidget& Widget, QEvent::Type Type, QPoint Pos, Qt::MouseButton Button,
                      Qt::MouseButtons Buttons) {
  const QPointF local(Pos);
  QMouseEvent event(Type, local, local, QPointF(Widget.mapToGlobal(Pos)), Button, Buttons,
                    Qt::NoModifier);
  QApplication::sendEvent(&Widget, &event);
}
inline void Press(QWidget& W, QPoint Pos, Qt::MouseButton Button = Qt::LeftButton) {
  SendMouse(W, QEvent::MouseButtonPress, Pos, Button, Button);
}
inline void Drag(QWidget& W, QPoint Pos) {
  SendMouse(W, QEvent::MouseMove, Pos, Qt::NoButton, Qt::LeftButton);
}
inline void Hover(QWidget& W, QPoint Pos) {
  SendMouse(W, QEvent::MouseMove, Pos, Qt::NoButton, Qt::NoButton);
}
inline void Release(QWidget& W, QPoint Pos, Qt::MouseButton Button = Qt::LeftButton) {
  SendMouse(W, QEvent::MouseButtonRelease, Pos, Button, Qt::NoButton);
}
inline void DoubleClick(QWidget& W, QPoint Pos) {
  SendMouse(W, QEvent::MouseButtonDblClick, Pos, Qt::LeftButton, Qt::LeftButton);
}

// Counts the paint events of a widget.
class TPaintCounter : public QObject {
 public:
  explicit TPaintCounter(QWidget& Widget) { Widget.installEventFilter(this); }
  int Count = 0;
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::Paint) ++Count;
    return false;
  }
};

// Shows Widget and lets every pending paint happen.
inline void ShowAndSettle(QWidget& Widget) {
  Widget.show();
  WaitUntil([&] { return Widget.isVisible(); }, std::chrono::seconds(5));
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}
inline void Settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}
