// Closing the main window: the running workers are aborted and the window closes once they are
// gone, unless the user gives another command first.
#include <QApplication>
#include <QCloseEvent>
#include <QPointer>

#include "OrbitGen.h"
#include "OrbitMessages.h"
#include "mainWin.h"

namespace {

constexpr int kCloseQueryMs = 100;

// Calls Then from Context's event loop once Modal has been hidden or destroyed, then goes.
class TModalGoneWatch : public QObject {
 public:
  TModalGoneWatch(QWidget* Modal, QObject* Context, std::function<void()> Then)
      : QObject(Modal), FContext(Context), FThen(std::move(Then)) {
    Modal->installEventFilter(this);
  }
  ~TModalGoneWatch() override { Fire(); }

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::Hide) {
      Fire();
      deleteLater();
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  void Fire() {
    if (!FThen) return;
    if (FContext) QMetaObject::invokeMethod(FContext.data(), FThen, Qt::QueuedConnection);
    FThen = nullptr;
  }

  QPointer<QObject> FContext;
  std::function<void()> FThen;
};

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
  // Up to 100 ms for the workers to stop: the stopped ones are destroyed, and the results
  // already posted are handled (and dropped, aborted) here.
  AwaitOrbitGens(this, kCloseQueryMs);
  CanClose = FOrbitJobs.Threads() == 0;
  if (!CanClose) {
    // Close by itself as soon as the last worker is gone.
    FClosePending = true;
    WhenOrbitGensGone(this, [this] { ResumePendingClose(); });
  }
}

void TfrmMain::ResumePendingClose() {
  if (!FClosePending) return;
  // The abort of the close query stopped the workers alive then; the window never closes under
  // an open modal dialog, and goes on once it is gone.
  if (QWidget* modal = QApplication::activeModalWidget()) {
    new TModalGoneWatch(modal, this, [this] { ResumePendingClose(); });
    return;
  }
  EndPendingClose();
  close();
}

void TfrmMain::EndPendingClose() {
  FClosePending = false;
  WhenOrbitGensGone(this, nullptr);
}

void TfrmMain::aExitExecute() { close(); }
