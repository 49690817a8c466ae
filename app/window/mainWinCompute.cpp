// The main window's computations: the worker messages that bring the sets, the progress and the
// memory watchdog, and the commands that start, clear and abort computations.
#include <QGuiApplication>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <algorithm>
#include <memory>

#include "DeepView.h"
#include "HeapMemory.h"
#include "HenonMap.h"
#include "IndicatorOverlays.h"
#include "MainPicture.h"
#include "MultiInputBox.h"
#include "OrbitGen.h"
#include "OrbitGrid.h"
#include "ParameterChartWindow.h"
#include "OrbitMessages.h"
#include "PeriodicOrbitsPanel.h"
#include "OrbitInspectorDock.h"
#include "VisualizationControl2D.h"
#include "ManifoldOverlay.h"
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
  // The worker goes back to the registry whatever happens below; the registry destroys it, and
  // the board hears that it computes no more.
  struct TRelease {
    const TOrbitMessageEvent& Message;
    TOrbitGenJobs& Jobs;
    ~TRelease() {
      ReleaseOrbitGen(Message);
      Jobs.Ended();
    }
  } release{Message, FOrbitJobs};
  TKvSet& set = *reinterpret_cast<TKvSet*>(Message.LParam);
  std::vector<std::size_t>& ends = reinterpret_cast<TOrbitGen*>(Message.WParam)->OrbitEnds();
  RunGuarded([&] {
    if (set.Name == kSmallSetName) {
      FLowRes = std::move(set);
      FLowResEnds = std::move(ends);
    } else if (set.Name == kLargeSetName) {
      if (FPendingFades == 0) {
        TakeLargeSet(std::move(set), std::move(ends), 0);
        return;
      }
      // A session's fades apply to the set it asked for: faded on a thread, then taken.
      const auto faded = std::make_shared<TKvSet>(std::move(set));
      const auto fadedEnds = std::make_shared<std::vector<std::size_t>>(std::move(ends));
      const int times = FPendingFades;
      FFadeJob.ErrorSubject = QStringLiteral("the fades");
      FFadeJob.OnError = [this](const QString& Error) {
        StatusBar1->HideProgress(TStatusBar::TOutcome::OutOfMemory);
        ReportError(Error);
      };
      FFadeJob.Start([this, faded, fadedEnds, times](const TJobRunner::TContext& Context) {
        if (!FadePoints(faded->RealVectors, times, &Context.Stop)) return;
        Context.Post([this, faded, fadedEnds, times] {
          TakeLargeSet(std::move(*faded), std::move(*fadedEnds), times);
        });
      });
    }
    Invalidate();
  });
}

void TfrmMain::TakeLargeSet(TKvSet Set, std::vector<std::size_t> Ends, int Fades) {
  FHighRes = std::move(Set);
  FHighResEnds = std::move(Ends);
  FHaveHighRes = true;
  SetLowResIndicator(ShowsQuickSet());
  FFades = Fades;
  FPendingFades = 0;
  HideProgress();
  if (!FDocumentStarted) StartDocument();
  Invalidate();
}

void TfrmMain::WMOrbitProgress(const TOrbitMessageEvent& Message) {
  StatusBar1->SetProgress(static_cast<int>(Message.WParam), static_cast<int>(Message.LParam));
}

void TfrmMain::ShowProgress() {
  FProgressWaiting = false;
  StatusBar1->ShowProgress();
}

// The progress bar stays while a runner still computes (the one that ended included, while it
// hands its result over); it goes when the last of them has ended.
void TfrmMain::HideProgress() {
  FProgressWaiting = FJobBoard.Running() > 0;
  if (!FProgressWaiting) StatusBar1->HideProgress();
}

void TfrmMain::ProgressCheck() {
  StatusBar1->SetMemory(MemoryUsed() >> 20, ComputingCount());
  if (FProgressWaiting && FJobBoard.Running() == 0) {
    FProgressWaiting = false;
    if (StatusBar1->ProgressShown()) StatusBar1->HideProgress();
  }
}

bool TfrmMain::Computing() const { return ComputingCount() > 0; }

int TfrmMain::ComputingCount() const { return FJobBoard.Running(); }

void TfrmMain::StartLargeSet(int length) {
  FDetailedCleared = false;
  ShowProgress();
  StatusBar1->SetMap(GetAngle(), length);
  FFadeJob.Stop();
  FOrbitJobs.Start(length, MainPicture::LargeSet);
}

int TfrmMain::LargestFittingLength() const {
  if (FFittingLengthLimit >= 0) return FFittingLengthLimit;
  // Every orbit of the grid that is still bounded after the small set's length stores at most
  // one point a step, and orbits that escape later store fewer: the small set of the current
  // angle bounds the detailed set from above. Before it exists, every orbit counts.
  constexpr std::uint64_t kBytesPerPoint = 24;
  const std::uint64_t bounded =
      FLowRes.RealVectors.empty()
          ? std::uint64_t{TOrbitGrid::Cells}
          : std::max<std::uint64_t>(1, FLowRes.RealVectors.size() / MainPicture::LowResLength);
  const std::uint64_t limit = kMemoryLimitMiB << 20, used = MemoryUsed();
  const std::uint64_t free = used < limit ? limit - used : 0;
  return static_cast<int>(
      std::min<std::uint64_t>(SceneLimits::MaxOrbitLength, free / (bounded * kBytesPerPoint)));
}

void TfrmMain::MemUsageTimer() {
  // A worker that ended without a word to the board (stopped by another window's abort) is
  // seen here at the latest.
  ProgressCheck();
  MemUsageCheck(MemoryUsed());
}

void TfrmMain::MemUsageCheck(std::uint64_t Bytes) {
  const std::uint64_t mb = Bytes >> 20;
  StatusBar1->SetMemory(mb, ComputingCount());
  // Only a running computation can be stopped: with none alive the figure is all that is
  // shown (sets already held may exceed the limit; telling that a calculation was aborted
  // would be false, and it would repeat every second). Ticks while the watchdog's own box is
  // open only update the figure.
  const bool computing = Computing();
  if (mb <= kMemoryLimitMiB || !computing || FWatchdogBoxOpen) return;
  FOrbitJobs.Stop();
  FFadeJob.Stop();
  FSceneOrbitsJob.Stop();
  AbortDeep();
  AnalysisAbort();
  StatusBar1->SetProgressError();
  FWatchdogBoxOpen = true;
  QMessageBox box(
      QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
      QStringLiteral("The calculation was aborted because too much memory was being used for it."),
      QMessageBox::Ok, this);
  box.exec();
  FWatchdogBoxOpen = false;
  StatusBar1->HideProgress(TStatusBar::TOutcome::OutOfMemory);
}

// ---- Computation commands ------------------------------------------------------------------

bool TfrmMain::InputOrbitLength(const QString& prompt, int max, int& length) {
  return TMultiInputBox::InputInteger(this, QGuiApplication::applicationDisplayName(), prompt, 0,
                                      max, length);
}

void TfrmMain::aHighResLenExecute() {
  int n = FHighResLen;
  if (!InputOrbitLength(QStringLiteral("Orbit length of the whole picture (steps from each "
                                       "start):"),
                        SceneLimits::MaxOrbitLength, n))
    return;
  // A detailed set that cannot fit would only trip the memory watchdog: its picture is streamed
  // instead (deep mode), and the stored length stays as it was. Density shading needs the deep
  // picture at any length.
  if (n > LargestFittingLength() || FDensityShading || FIndicators->ColourBy()) {
    StartDeep(n, false);
    return;
  }
  LeaveDeep();
  FHighResLen = n;
  StartLargeSet(FHighResLen);
}

void TfrmMain::aZoomExecute() {
  // A length whose set would not fit is streamed into the view: the limit is time, as for
  // render.
  int n = 20000;
  if (!InputOrbitLength(QStringLiteral("Orbit length of the view's picture (steps from each "
                                       "start, points outside the view dropped):"),
                        SceneLimits::MaxStreamedLength, n))
    return;
  if (n > LargestFittingLength() || FDensityShading || FIndicators->ColourBy()) {
    StartDeep(n, true);
    return;
  }
  LeaveDeep();
  ShowProgress();
  StatusBar1->SetMap(GetAngle(), n);
  const TVisualizationControl2D& v = *VisualizationControl2D1;
  const TMapPoint topLeft{static_cast<double>(v.XMin), static_cast<double>(v.YMax)};
  const TMapPoint bottomRight{static_cast<double>(v.XMax), static_cast<double>(v.YMin)};
  FFadeJob.Stop();
  FOrbitJobs.StartClipped(n, MainPicture::LargeSet, topLeft, bottomRight);
}

void TfrmMain::aUnzoomExecute() {
  if (FDeepMode && (FDensityShading || FIndicators->ColourBy())) {
    StartDeep(FHighResLen, false);
    return;
  }
  LeaveDeep();
  StartLargeSet(FHighResLen);
}

void TfrmMain::aClearExecute() {
  FOrbitJobs.Stop();
  FFadeJob.Stop();
  FSceneOrbitsJob.Stop();
  FScenePickedPending = false;
  LeaveDeep();
  FIndicators->StopIndicatorMap();
  FManifolds->ClearManifolds();
  ClearSet(FHighRes);
  ClearSet(FOrbits);
  FPickedOrbits.clear();
  FPickedStarts.clear();
  FFades = FPendingFades = 0;
  FInspector->Clear();
  StopAnimation(true);
  FPeriodic->ClearPeriodicOrbits();
  FHaveHighRes = false;
  FDetailedCleared = true;  // computed again once the view changes
  StatusBar1->HideProgress(TStatusBar::TOutcome::Cleared);
  Invalidate();
}

void TfrmMain::aAbortExecute() {
  FOrbitJobs.Stop();
  FFadeJob.Stop();
  // The scene's orbits not computed yet stay unshown.
  FSceneOrbitsJob.Stop();
  AbortDeep();  // deep mode stays: the last deep picture, if any, is still shown
  AnalysisAbort();
  FInspector->Abort();
  FPeriodic->Abort();
  if (FChartWindow) FChartWindow->Abort();
  StatusBar1->HideProgress(TStatusBar::TOutcome::Aborted);
}
