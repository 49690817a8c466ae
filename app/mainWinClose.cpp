// Closing the main window: the running workers are aborted and the window closes once they are
// gone, unless the user gives another command first.
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QThread>

#include "OrbitGen.h"
#include "OrbitMessages.h"
#include "mainWin.h"

namespace {

constexpr int kCloseQueryMs = 100;

}  // namespace

// ---- Closing -------------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* Event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (canClose)
    Event->accept();
  else
    Event->ignore();
}

void TfrmMain::FormCloseQuery(bool& CanClose) {
  aAbortExecute();
  // Up to 100 ms for the workers to go: aborted ones delete themselves, finished ones are
  // deleted by handling their result here.
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    QCoreApplication::sendPostedEvents(this, TOrbitMessageEvent::OrbitsComputed);
    if (OrbitGenCount.load() == 0 || waited.elapsed() >= kCloseQueryMs) break;
    QThread::msleep(2);
  }
  CanClose = OrbitGenCount.load() == 0;
  if (!CanClose) {
    // Close by itself as soon as the last worker is gone.
    FClosePending = true;
    FClosePoll.start();
  }
}

void TfrmMain::ClosePendingTimer() {
  if (!FClosePending) {
    FClosePoll.stop();
    return;
  }
  // The abort of the close query stopped the workers alive then; the window waits for them to
  // go, and never closes under an open modal dialog.
  if (OrbitGenCount.load() != 0 || QApplication::activeModalWidget()) return;
  EndPendingClose();
  close();
}

void TfrmMain::EndPendingClose() {
  FClosePending = false;
  FClosePoll.stop();
}

void TfrmMain::aExitExecute() { close(); }
