// The main window's pick modes: a click on the plot centres the view, traces an orbit or starts
// its animation; Escape disarms them and stops the animation.
#include <QGuiApplication>

#include "DrawJobs.h"
#include "HenonMap.h"
#include "MultiInputBox.h"
#include "OrbitInspectorDock.h"
#include "PeriodicOrbitsDialog.h"
#include "VisualizationControl2D.h"
#include "SceneLayers.h"
#include "PeriodicOrbitsPanel.h"
#include "mainWin.h"

namespace {

constexpr int kSingleOrbitLength = 5000;

const QString kAnimDiskJob = QStringLiteral("AnimDisk");
const QString kPickOrbitHint =
    QStringLiteral("Click the point to compute the orbit for or press Escape to cancel.");
const QString kPickCentreHint =
    QStringLiteral("Click the point to centre at or press Escape to cancel.");
const QString kPickPeriodicHint =
    QStringLiteral("Click the point to look for a periodic orbit near or press Escape to cancel.");

}  // namespace

// ---- Pick modes and the mouse --------------------------------------------------------------

void TfrmMain::BeginPickCentre() { BeginPick(FPickCentre, kPickCentreHint); }

void TfrmMain::EndPickCentre() { EndPick(FPickCentre); }

void TfrmMain::BeginPickOrbit() { BeginPick(FPickOrbit, kPickOrbitHint); }

void TfrmMain::EndPickOrbit() { EndPick(FPickOrbit); }

void TfrmMain::AddPickedOrbit(double X, double Y) {
  const TMapPoint Start{X, Y};
  TKvSet orbit;
  ComputeOrbit(Start, kSingleOrbitLength, static_cast<int>(FOrbitColor), orbit);
  FPickedStarts.push_back({Start.X, Start.Y, kSingleOrbitLength, FOrbitColor});
  FInspector->Inspect(Start.X, Start.Y, kSingleOrbitLength);
  AppendPickedOrbit(FOrbits, orbit);
  FPickedOrbits.push_back({Start, std::move(orbit)});
  VisualizationControl2D1->Redraw();
  VisualizationControl2D1->Present();
  SceneEdited(QStringLiteral("Specific orbit"));
}

void TfrmMain::BeginPickAnimOrbit() { BeginPick(FPickAnimOrbit, kPickOrbitHint); }

void TfrmMain::EndPickAnimOrbit() { EndPick(FPickAnimOrbit); }

void TfrmMain::BeginPickPeriodic() { BeginPick(FPickPeriodic, kPickPeriodicHint); }

void TfrmMain::EndPickPeriodic() { EndPick(FPickPeriodic); }

void TfrmMain::BeginPick(bool& Mode, const QString& Hint) {
  Mode = true;
  StatusBar1->SetSimpleText(Hint);
  VisualizationControl2D1->setCursor(Qt::CrossCursor);
}

void TfrmMain::EndPick(bool& Mode) {
  Mode = false;
  if (FPickOrbit || FPickAnimOrbit) {
    StatusBar1->SetSimpleText(kPickOrbitHint);
  } else if (FPickCentre) {
    StatusBar1->SetSimpleText(kPickCentreHint);
  } else if (FPickPeriodic) {
    StatusBar1->SetSimpleText(kPickPeriodicHint);
  } else {
    StatusBar1->SetSimpleText(QString());
    VisualizationControl2D1->unsetCursor();
  }
}

void TfrmMain::VisualizationControl2D1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers,
                                                int X, int Y) {
  // The mouse's own back and forward buttons step through the views.
  if (Button == Qt::BackButton || Button == Qt::ForwardButton) {
    QAction* step = Button == Qt::BackButton ? aBack : aForward;
    if (step->isEnabled()) step->trigger();
    return;
  }
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  // The world point under the pixel in the current view (the conversion gives [x, -y]).
  auto pickedPoint = [&] {
    const TKvRArray p = plot.PixelToWorld(QPoint(X, Y));
    return TMapPoint{static_cast<double>(p[0]), static_cast<double>(-p[1])};
  };
  if (FPickCentre) {
    const TKvRArray p = plot.PixelToWorld(QPoint(X, Y));
    const TKvR x = p[0], y = -p[1];
    plot.SetView(x - plot.ViewWidth / 2, x + plot.ViewWidth / 2, y - plot.ViewHeight / 2,
                 y + plot.ViewHeight / 2);
    Invalidate();  // as a zoom: the picture follows with the next paint
    EndPickCentre();
  }
  if (FPickOrbit) {
    EndPickOrbit();
    const TMapPoint start = pickedPoint();
    AddPickedOrbit(start.X, start.Y);
  }
  if (FPickAnimOrbit) {
    TKvSet orbit;
    const TMapPoint start = pickedPoint();
    ComputeOrbit(start, kSingleOrbitLength, static_cast<int>(FOrbitColor), orbit);
    FInspector->Inspect(start.X, start.Y, kSingleOrbitLength);
    FAnimOrbit = std::move(orbit);
    FAnimIndex = 0;
    AnimTimer.start();
    EndPickAnimOrbit();
  }
  if (FPickPeriodic) {
    const TKvRArray p = plot.PixelToWorld(QPoint(X, Y));
    const TKvR x = p[0], y = -p[1];
    EndPickPeriodic();
    // The period is asked once the click is over (a modal box inside the press would leave
    // the plot with a button held).
    QMetaObject::invokeMethod(
        this,
        [this, x, y] {
          RunGuarded([&] { FPeriodic->FindOrbitHere(x, y); });
        },
        Qt::QueuedConnection);
  }
}

void TfrmMain::AnimTimerTimer() {
  const std::size_t count = FAnimOrbit.RealVectors.size();
  if (count == 0) return;
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  plot.RemoveJob(kAnimDiskJob, 1);
  TDrawJob2D job = DefaultDrawJob2D();
  job.Name = kAnimDiskJob;
  job.Kind = diCircle;
  job.Style.Color = 0xFFFFFF;
  job.Style.FillColor = FOrbitColor;
  job.Style.Filled = true;
  job.Style.Anchor = AnchorMiddleCenter;
  job.P1 = FAnimOrbit.RealVectors.Get(static_cast<std::size_t>(FAnimIndex) % count);
  job.Radius = plot.ViewWidth / 160;
  plot.AddJob(job, 2);
  FAnimIndex = static_cast<int>((static_cast<std::size_t>(FAnimIndex) + 1) % count);
}

void TfrmMain::aCancelExecute() {
  // Escape first disarms a pick mode; with none armed it stops the animation (its last disk
  // stays in the picture); with no animation either it leaves the deep picture that was asked
  // for, as Reset global view does.
  if (FPickCentre || FPickOrbit || FPickAnimOrbit || FPickPeriodic) {
    EndPickCentre();
    EndPickOrbit();
    EndPickAnimOrbit();
    EndPickPeriodic();
    return;
  }
  if (AnimTimer.isActive() || !DeepAsked()) {
    StopAnimation(false);
    return;
  }
  aUnzoomExecute();
}

void TfrmMain::StopAnimation(bool removeDisk) {
  AnimTimer.stop();
  ClearSet(FAnimOrbit);
  if (removeDisk) VisualizationControl2D1->RemoveJob(kAnimDiskJob, 1);
}
