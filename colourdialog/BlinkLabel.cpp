/*
 * Blinks a label by flipping its hidden state from a repeating timer.
 */
#include "BlinkLabel.h"

TBlinkLabel::TBlinkLabel(QWidget* Parent) : QLabel(Parent) {
  FTimer.setInterval(1000);
  connect(&FTimer, &QTimer::timeout, this, &TBlinkLabel::BlinkTimerTimer);
}

void TBlinkLabel::SetBlink(bool Value) {
  // Calling start() on a running timer would postpone its next tick.
  if (!Value)
    FTimer.stop();
  else if (!FTimer.isActive())
    FTimer.start();
}

void TBlinkLabel::BlinkTimerTimer() { setHidden(!isHidden()); }
