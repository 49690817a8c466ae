// The main window's computations: the worker messages that bring the sets, the progress and the
// memory watchdog, and the commands that start, clear and abort computations.
#include <QMessageBox>
#include <QProgressBar>
#include <memory>

#include "HeapMemory.h"
#include "MainPicture.h"
#include "MultiInputBox.h"
#include "OrbitGen.h"
#include "OrbitMessages.h"
#include "VisualizationControl2D.h"
#include "mainWin.h"

namespace {

constexpr std::uint64_t kMemoryLimitMiB = 1500;

}  // namespace

// ---- Worker messages -----------------------------------------------------------------------

void TfrmMain::customEvent(QEvent* Event) {
  if (Event->type() == TOrbitMessageEvent::OrbitsComputed)
    WMOrbitsComputed(*static_cast<TOrbitMessageEvent*>(Event));
  else if (Event->type() == TOrbitMessageEvent::OrbitProgress)
    WMOrbitProgress(*static_cast<TOrbitMessageEvent*>(Event));
  else
    QMainWindow::customEvent(Event);
}

void TfrmMain::WMOrbitsComputed(const TOrbitMessageEvent& Message) {
  // The worker goes back to the registry whatever happens below; the registry destroys it.
  struct TRelease {
    const TOrbitMessageEvent& Message;
    ~TRelease() { ReleaseOrbitGen(Message); }
  } release{Message};
  TKvSet& set = *reinterpret_cast<TKvSet*>(Message.LParam);
  RunGuarded([&] {
    if (set.Name == kSmallSetName) {
      FLowRes = std::move(set);
    } else if (set.Name == kLargeSetName) {
      FHighRes = std::move(set);
      FHaveHighRes = true;
      HideProgress();
    }
    Invalidate();
  });
}

void TfrmMain::WMOrbitProgress(const TOrbitMessageEvent& Message) {
  ProgressBar1->setMaximum(static_cast<int>(Message.LParam));
  ProgressBar1->setValue(static_cast<int>(Message.WParam));
}

void TfrmMain::ShowProgress() { StatusBar1->ShowProgress(); }

void TfrmMain::HideProgress() { StatusBar1->HideProgress(); }

void TfrmMain::MemUsageTimer() { MemUsageCheck(MemoryUsed()); }

void TfrmMain::MemUsageCheck(std::uint64_t Bytes) {
  const std::uint64_t mb = Bytes >> 20;
  StatusBar1->SetPanelText(0, QStringLiteral("%1 MB (%2)").arg(mb).arg(OrbitGenCount.load()));
  // Only a running computation can be stopped: with none alive the figure is all that is
  // shown (sets already held may exceed the limit; telling that a calculation was aborted
  // would be false, and it would repeat every second). Ticks while the watchdog's own box is
  // open only update the figure.
  if (mb <= kMemoryLimitMiB || OrbitGenCount.load() == 0 || FWatchdogBoxOpen) return;
  RequestAbort();
  StatusBar1->SetProgressError();
  FWatchdogBoxOpen = true;
  QMessageBox box(
      QMessageBox::Critical, windowTitle(),
      QStringLiteral("The calculation was aborted because too much memory was being used for it."),
      QMessageBox::Ok, this);
  box.exec();
  FWatchdogBoxOpen = false;
  HideProgress();
}

// ---- Computation commands ------------------------------------------------------------------

void TfrmMain::aHighResLenExecute() {
  int n = FHighResLen;
  if (!TMultiInputBox::InputInteger(
          this, windowTitle(),
          QStringLiteral("Please enter the length of the high-resolution orbit:"), 0, 100000, n))
    return;
  FHighResLen = n;
  ShowProgress();
  StartOrbitGen(this, FHighResLen, MainPicture::LargeSet);
}

void TfrmMain::aZoomExecute() {
  int n = 20000;
  if (!TMultiInputBox::InputInteger(
          this, windowTitle(),
          QStringLiteral("Please enter the length of the high-resolution orbit:"), 0, 100000, n))
    return;
  ShowProgress();
  const TVisualizationControl2D& v = *VisualizationControl2D1;
  const TMapPoint topLeft{static_cast<double>(v.XMin), static_cast<double>(v.YMax)};
  const TMapPoint bottomRight{static_cast<double>(v.XMax), static_cast<double>(v.YMin)};
  StartOrbitGenClipped(this, n, MainPicture::LargeSet, topLeft, bottomRight);
}

void TfrmMain::aUnzoomExecute() {
  ShowProgress();
  StartOrbitGen(this, FHighResLen, MainPicture::LargeSet);
}

void TfrmMain::aClearExecute() {
  RequestAbort();
  ClearSet(FHighRes);
  ClearSet(FOrbits);
  FHaveHighRes = false;
  Invalidate();
}

void TfrmMain::aAbortExecute() {
  RequestAbort();
  HideProgress();
}
