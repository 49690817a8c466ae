/*
 * Restarts a timer by an explicit stop followed by a start.
 */
#include "Timers.h"

#include <QTimer>

void RestartTimer(QTimer& Timer) {
  Timer.stop();
  Timer.start();
}
