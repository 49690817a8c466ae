// A text label that can blink: while Blink is set, each tick of its timer toggles the
// label's visibility.
#pragma once

#include <QLabel>
#include <QTimer>

class TBlinkLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TBlinkLabel(QWidget* Parent = nullptr);

  // The timer's enabled state; turning it off leaves the visibility as it is at that moment.
  bool Blink() const { return FTimer.isActive(); }
  void SetBlink(bool Value);
  // The timer's interval in milliseconds (1000 at creation).
  int Interval() const { return FTimer.interval(); }
  void SetInterval(int Value) { FTimer.setInterval(Value); }

  // One tick of the timer.
  void BlinkTimerTimer();

 private:
  QTimer FTimer;
};
