// Timer helpers (GUI thread).
#pragma once

class QTimer;

// Stops and starts Timer again, so that its interval counts from now. A stopped timer is
// started.
void RestartTimer(QTimer& Timer);
