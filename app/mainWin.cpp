/*
 * Builds the main window and ties together its plot, menus, status bar and orbit workers. Workers
 * send their results back as posted events, and customEvent moves each finished set into the
 * low-res or high-res member. The plot borrows these sets by pointer when it asks for them by job
 * name. While the view moves, a flag selects the small set, and a timer brings the large one back.
 * Commands run through RunGuarded, so that an exception ends in a message box. Closing aborts the
 * workers and waits until none is alive.
 */
#include "mainWin.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QThread>
#include <cmath>
#include <exception>
#include <memory>

#include "DrawJobs.h"
#include "HeapMemory.h"
#include "HenonMap.h"
#include "MultiInputBox.h"
#include "NumberText.h"
#include "OrbitGen.h"
#include "OrbitMessages.h"
#include "PictureWriter.h"
#include "TessvoldColorDialog.h"
#include "VisualizationControl2D.h"

namespace {

constexpr int kPlotWidth = 1104;
constexpr int kClientHeight = 598;  // plot and status bar
constexpr int kLowResLength = 100;
constexpr int kSingleOrbitLength = 5000;
// Compared in whole MiB with the limit itself still allowed, so the watchdog acts from 1501 on.
constexpr std::uint64_t kMemoryLimitMiB = 1500;
constexpr int kCloseQueryMs = 100;

// Job names double as keys: the plot asks for points by the name of a job, and the request handler
// compares it with these.
const QString kHenonJob = QStringLiteral("henon");
const QString kOrbitJob = QStringLiteral("orbit");
const QString kAnimDiskJob = QStringLiteral("AnimDisk");
// Given to a worker when it starts; WMOrbitsComputed tells by the same name which member the
// finished set belongs in.
const QString kSmallSet = QString::fromUtf16(kSmallSetName);
const QString kLargeSet = QString::fromUtf16(kLargeSetName);
const QString kPickOrbitHint =
    QStringLiteral("Click the point to compute the orbit for or press Escape to cancel.");
const QString kPickCentreHint =
    QStringLiteral("Click the point to centre at or press Escape to cancel.");

// The job the window registers at creation: name and kind only, every other field zero.
TDrawJob2D BareJob(const QString& Name, TDrawItemKind Kind) {
  TDrawJob2D job{};
  job.Name = Name;
  job.Kind = Kind;
  return job;
}

// Keys of the numeric keypad that are other keys than their look-alikes on the main keyboard
// (digits, signs, the decimal key). Qt matches a keypad key that has no shortcut of its own
// against the shortcuts of the main keyboard's key; answering its shortcut-override query
// stops that, and the key goes to the focused widget as an ordinary key press.
class TKeypadShortcutFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(Event);
      if ((key->modifiers() & Qt::KeypadModifier) && IsKeypadOnlyKey(key->key())) {
        // Accepting the override tells Qt that the key is wanted as ordinary input, and returning
        // true ends the delivery of this query.
        Event->accept();
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  static bool IsKeypadOnlyKey(int Key) {
    // Keypad keys not listed here, such as Enter, still match the shortcuts of the main keyboard.
    return (Key >= Qt::Key_0 && Key <= Qt::Key_9) || Key == Qt::Key_Plus || Key == Qt::Key_Minus ||
           Key == Qt::Key_Asterisk || Key == Qt::Key_Slash || Key == Qt::Key_Period ||
           Key == Qt::Key_Comma;
  }
};

}  // namespace

// ---- Creation ------------------------------------------------------------------------------

TfrmMain::TfrmMain(QWidget* Parent, int HighResLen) : QMainWindow(Parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(QStringLiteral("Quadrelle"));
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(11);
  setFont(font);

  VisualizationControl2D1 = new TVisualizationControl2D(this);
  VisualizationControl2D1->setObjectName(QStringLiteral("VisualizationControl2D1"));
  VisualizationControl2D1->SetTabStop(true);
  setCentralWidget(VisualizationControl2D1);
  // The handler answers with a pointer to a member of the window, so the sets must live longer
  // than the control; the destructor keeps that order.
  VisualizationControl2D1->OnPointSetRequest = [this](const QString& SetName, PKvSet& PointSet) {
    VisualizationControl2D1PointSetRequest(SetName, PointSet);
  };
  VisualizationControl2D1->OnStartMove = [this](QObject*) { VisualizationControl2D1StartMove(); };
  VisualizationControl2D1->OnEndMove = [this](QObject*) { VisualizationControl2D1EndMove(); };
  VisualizationControl2D1->OnCoordUpdate = [this](TKvR X, TKvR Y) {
    VisualizationControl2D1CoordUpdate(X, Y);
  };
  VisualizationControl2D1->OnMouseDown = [this](QObject*, Qt::MouseButton Button,
                                                Qt::KeyboardModifiers Shift, int X, int Y) {
    // A click may compute an orbit, so it is guarded: an exception must not travel up through Qt's
    // event delivery.
    RunGuarded([&] { VisualizationControl2D1MouseDown(Button, Shift, X, Y); });
  };

  TessvoldColorDialog1 = new TTessvoldColorDialog(this);
  TessvoldColorDialog1->setObjectName(QStringLiteral("TessvoldColorDialog1"));

  CreateStatusBar();
  CreateActions();
  CreateMenus();

  // Black behind the plot (the plot itself covers the whole area with its background).
  QPalette black = VisualizationControl2D1->palette();
  black.setColor(QPalette::Window, Qt::black);
  VisualizationControl2D1->setPalette(black);

  // Restarted at the end of each movement, so the large set returns one second after the last one.
  EndMove.setInterval(1000);
  connect(&EndMove, &QTimer::timeout, this, [this] { RunGuarded([this] { EndMoveTimer(); }); });
  MemUsage.setInterval(1000);
  connect(&MemUsage, &QTimer::timeout, this, [this] { MemUsageTimer(); });
  AnimTimer.setInterval(500);
  connect(&AnimTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { AnimTimerTimer(); }); });
  // Installed on the application, so it sees an event before the widget it is meant for. The
  // window is its parent and deletes it.
  qApp->installEventFilter(new TKeypadShortcutFilter(this));
  FClosePoll.setInterval(20);
  connect(&FClosePoll, &QTimer::timeout, this, [this] { ClosePendingTimer(); });

  resize(kPlotWidth, menuBar()->sizeHint().height() + kClientHeight);

  // Must be stored before FormCreate, which starts the large set with this length. FormCreate also
  // needs the control and the status bar made above.
  FHighResLen = HighResLen;
  FormCreate();
  MemUsage.start();
}

// Takes the window apart in order of dependence: first the writer, then the timers, the workers,
// the angle window and the plot. The set members are destroyed after this body, when the plot no
// longer points at them.
TfrmMain::~TfrmMain() {
  // Pictures handed over are written before the window goes.
  delete FPictureWriter;
  FPictureWriter = nullptr;
  // Override cursors form a stack that belongs to the application, so one still set here would
  // outlast the window.
  if (FWriteCursor) QApplication::restoreOverrideCursor();
  FClosePoll.stop();
  EndMove.stop();
  MemUsage.stop();
  AnimTimer.stop();
  ShutdownOrbitGens(this);
  if (FAngleWindow) {
    // Cleared first, because the callback captures this window and deleting a visible window hides
    // it, which could call back in the middle of the destruction.
    FAngleWindow->OnVisibilityChange = nullptr;
    delete FAngleWindow;
    FAngleWindow = nullptr;
  }
  // The control goes before the sets it borrows from.
  delete VisualizationControl2D1;
  VisualizationControl2D1 = nullptr;
}

// Sets the starting state, then registers the jobs and starts both computations. The flags are set
// before the workers start.
void TfrmMain::FormCreate() {
  FAnimIndex = 0;
  FPickAnimOrbit = false;
  FPickCentre = false;
  FPickOrbit = false;
  FHaveHighRes = false;
  FMoving = false;
  FOrbitColor = 255;
  VisualizationControl2D1->AddJob(BareJob(QStringLiteral("Coordinate axes"), diAxes), 2);
  VisualizationControl2D1->AddJob(BareJob(kHenonJob, diColoredPointSet), 2);
  VisualizationControl2D1->AddJob(BareJob(kOrbitJob, diColoredPointSet), 2);
  VisualizationControl2D1->SetView(-1.5L, 1.5L, -1.5L, 1.5L);
  ShowProgress();
  // The set with 100 points per orbit is there to be drawn while the long one is computed; the
  // plot uses it as long as FHaveHighRes is false.
  StartOrbitGen(this, kLowResLength, kSmallSet);
  StartOrbitGen(this, FHighResLen, kLargeSet);
  RefreshSymmetryLine();
}

// The window given here is deleted by the destructor. Null is accepted and clears the menu's check
// mark, so code that uses FAngleWindow tests it first.
void TfrmMain::SetAngleWindow(TfrmAngle* Window) {
  FAngleWindow = Window;
  if (FAngleWindow) FAngleWindow->OnVisibilityChange = [this] { aAngleSelUpdate(); };
  aAngleSelUpdate();
}

// The action is a child of the window, which deletes it; adding it to a menu later does not change
// the owner.
QAction* TfrmMain::MakeAction(const char* Name, const QString& Category, const QString& Caption) {
  auto* action = new QAction(Caption, this);
  action->setObjectName(QString::fromLatin1(Name));
  action->setProperty("Category", Category);
  return action;
}

void TfrmMain::CreateActions() {
  const QString image = QStringLiteral("Image"), view = QStringLiteral("View"),
                compute = QStringLiteral("Compute");

  aSave = MakeAction("aSave", image, QStringLiteral("&Save..."));
  aSave->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  aExportBMP = MakeAction("aExportBMP", image, QStringLiteral("&Export as BMP..."));
  aExportBMP->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
  aExit = MakeAction("aExit", image, QStringLiteral("E&xit"));
  aExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  aAngleSel = MakeAction("aAngleSel", view, QStringLiteral("&Angle selector"));
  aAngleSel->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  aAngleSel->setCheckable(true);
  aSymmetry = MakeAction("aSymmetry", view, QStringLiteral("&Line of symmetry"));
  aSymmetry->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Y));
  aSymmetry->setCheckable(true);
  aCentre = MakeAction("aCentre", view, QStringLiteral("&Centre at..."));
  aCentre->setShortcut(QKeySequence(Qt::Key_C));
  aZoomIn = MakeAction("aZoomIn", view, QStringLiteral("Zoom &in"));
  // The plus key of the main keyboard: Key_Plus, or Key_Equal unshifted on a US layout.
  aZoomIn->setShortcuts({QKeySequence(Qt::Key_Plus), QKeySequence(Qt::Key_Equal),
                         QKeySequence(Qt::CTRL | Qt::Key_Plus),
                         QKeySequence(Qt::CTRL | Qt::Key_Equal)});
  aZoomOut = MakeAction("aZoomOut", view, QStringLiteral("Zoom &out"));
  // These are the keys of the main keyboard: TKeypadShortcutFilter keeps the keypad's minus, plus
  // and digits from matching.
  aZoomOut->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  aDefView = MakeAction("aDefView", view, QStringLiteral("&Default view"));
  aDefView->setShortcuts({QKeySequence(Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_0)});
  aAspect = MakeAction("aAspect", view, QStringLiteral("Set as&pect ratio..."));
  aAspect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));

  aSpecificOrbit = MakeAction("aSpecificOrbit", compute, QStringLiteral("&Specific orbit..."));
  aSpecificOrbit->setShortcut(QKeySequence(Qt::Key_O));
  aAnimOrbit = MakeAction("aAnimOrbit", compute, QStringLiteral("A&nimated specific orbit..."));
  aAnimOrbit->setShortcut(QKeySequence(Qt::Key_A));
  aAngle = MakeAction("aAngle", compute, QStringLiteral("Set an&gle..."));
  aAngle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
  aHighResLen = MakeAction("aHighResLen", compute, QStringLiteral("Set &high-res orbit length..."));
  aHighResLen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
  aClear = MakeAction("aClear", compute, QStringLiteral("C&lear computed data"));
  aClear->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
  aZoom = MakeAction("aZoom", compute, QStringLiteral("&Ultra high res at local view..."));
  aZoom->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  aUnzoom = MakeAction("aUnzoom", compute, QStringLiteral("&Reset global view"));
  aUnzoom->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U));
  aAbort = MakeAction("aAbort", compute, QStringLiteral("A&bort computation"));
  aAbort->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));

  aColor = MakeAction("aColor", QStringLiteral("Format"), QStringLiteral("Select &colour..."));
  aColor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
  aFade = MakeAction("aFade", QStringLiteral("Transform"), QStringLiteral("&Fade"));
  aFade->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
  aAbout = MakeAction("aAbout", QStringLiteral("Help"), QStringLiteral("&About"));
  aCancel = MakeAction("aCancel", QString(), QStringLiteral("Cancel"));
  aCancel->setShortcut(QKeySequence(Qt::Key_Escape));
  addAction(aCancel);  // on no menu: only its shortcut reaches it

  // Connects an action to its handler. Each command but Exit calls off a close that still waits
  // for workers, so the window does not vanish while the user goes on working. Exit leaves the
  // wait alone, as it asks for the close again.
  auto bind = [this](QAction* Action, void (TfrmMain::*Handler)()) {
    const bool closing = Action == aExit;
    connect(Action, &QAction::triggered, this, [this, Handler, closing] {
      if (!closing) EndPendingClose();
      RunGuarded([this, Handler] { (this->*Handler)(); });
    });
  };
  bind(aSave, &TfrmMain::aSaveExecute);
  bind(aExportBMP, &TfrmMain::aExportBMPExecute);
  bind(aExit, &TfrmMain::aExitExecute);
  bind(aSymmetry, &TfrmMain::aSymmetryExecute);
  bind(aCentre, &TfrmMain::aCentreExecute);
  bind(aZoomIn, &TfrmMain::aZoomInExecute);
  bind(aZoomOut, &TfrmMain::aZoomOutExecute);
  bind(aDefView, &TfrmMain::aDefViewExecute);
  bind(aAspect, &TfrmMain::aAspectExecute);
  bind(aColor, &TfrmMain::aColorExecute);
  bind(aFade, &TfrmMain::aFadeExecute);
  bind(aAbout, &TfrmMain::aAboutExecute);
  bind(aAngleSel, &TfrmMain::aAngleSelExecute);
  bind(aSpecificOrbit, &TfrmMain::aSpecificOrbitExecute);
  bind(aAnimOrbit, &TfrmMain::aAnimOrbitExecute);
  bind(aAngle, &TfrmMain::aAngleExecute);
  bind(aHighResLen, &TfrmMain::aHighResLenExecute);
  bind(aClear, &TfrmMain::aClearExecute);
  bind(aZoom, &TfrmMain::aZoomExecute);
  bind(aUnzoom, &TfrmMain::aUnzoomExecute);
  bind(aAbort, &TfrmMain::aAbortExecute);
  bind(aCancel, &TfrmMain::aCancelExecute);
}

void TfrmMain::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* image = bar->addMenu(QStringLiteral("&Image"));
  image->addActions({aSave, aExportBMP});
  image->addSeparator();
  image->addAction(aExit);

  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->addActions({aAngleSel, aSymmetry});
  view->addSeparator();
  view->addAction(aCentre);
  view->addSeparator();
  view->addActions({aZoomIn, aZoomOut, aDefView});
  view->addSeparator();
  view->addAction(aAspect);
  // The check marks are brought up to date as the menu opens, since the state behind them can
  // change without the menu.
  connect(view, &QMenu::aboutToShow, this, [this] {
    aAngleSelUpdate();
    aSymmetryUpdate();
  });

  QMenu* compute = bar->addMenu(QStringLiteral("&Compute"));
  compute->addActions({aSpecificOrbit, aAnimOrbit});
  compute->addSeparator();
  compute->addActions({aAngle, aHighResLen, aClear});
  compute->addSeparator();
  compute->addActions({aZoom, aUnzoom});
  compute->addSeparator();
  compute->addAction(aAbort);

  bar->addMenu(QStringLiteral("&Format"))->addAction(aColor);
  bar->addMenu(QStringLiteral("&Transform"))->addAction(aFade);
  bar->addMenu(QStringLiteral("&Help"))->addAction(aAbout);
}

void TfrmMain::CreateStatusBar() {
  StatusBar1 = new TStatusBar(this);
  setStatusBar(StatusBar1);
  // Borrowed from the status bar, which made it; WMOrbitProgress writes to it directly.
  ProgressBar1 = StatusBar1->ProgressBar();
}

// ---- Painting, sizes, navigation -----------------------------------------------------------

void TfrmMain::Invalidate() {
  // One queued paint answers all the requests made before it runs: three calls from one handler
  // lead to one FormPaint.
  if (FPaintPending) return;
  FPaintPending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Cleared before the painting, so that a request made during it queues a new paint, and a
        // paint that throws does not block later ones.
        FPaintPending = false;
        RunGuarded([this] { FormPaint(); });
      },
      Qt::QueuedConnection);
}

void TfrmMain::FormPaint() {
  VisualizationControl2D1->Redraw();
  VisualizationControl2D1->Present();
}

void TfrmMain::resizeEvent(QResizeEvent* Event) {
  QMainWindow::resizeEvent(Event);
  // Handled once the layout has given the plot its new size (the control fits the view to
  // its frame).
  if (FResizePending) return;
  FResizePending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        FResizePending = false;
        RunGuarded([this] { FormResize(); });
      },
      Qt::QueuedConnection);
}

// Handles a new size as a movement: the small set is drawn while the frame changes, and the timer
// brings the large one back a second after the last resize.
void TfrmMain::FormResize() {
  VisualizationControl2D1StartMove();
  VisualizationControl2D1->FitAspect(false);
  EndMove.start();
  Invalidate();
}

// Lends a member's address without copying the points. For a name it does not know it leaves
// PointSet as it was.
void TfrmMain::VisualizationControl2D1PointSetRequest(const QString& SetName, PKvSet& PointSet) {
  if (SetName == kHenonJob) {
    // The short set keeps redrawing quick during a movement, even when the large one is ready, and
    // stands in for it until it arrives.
    if (FMoving || !FHaveHighRes) {
      PointSet = &FLowRes;
      SetLowResIndicator(true);
    } else {
      PointSet = &FHighRes;
      SetLowResIndicator(false);
    }
  } else if (SetName == kOrbitJob) {
    PointSet = &FOrbits;
  }
}

void TfrmMain::VisualizationControl2D1StartMove() {
  // A timer still running from an earlier movement would otherwise end this one halfway.
  EndMove.stop();
  FMoving = true;
}

// Starting a running QTimer restarts its interval, so movements in quick succession share one
// delay.
void TfrmMain::VisualizationControl2D1EndMove() { EndMove.start(); }

void TfrmMain::EndMoveTimer() {
  // A QTimer repeats until it is stopped, and this one is to fire once per movement.
  EndMove.stop();
  // Must be false before the redraw, so that a set request made while drawing gets the large set
  // again.
  FMoving = false;
  VisualizationControl2D1->Redraw();
  VisualizationControl2D1->Present();
}

void TfrmMain::VisualizationControl2D1CoordUpdate(TKvR X, TKvR Y) {
  StatusBar1->SetPanelText(
      1,
      QStringLiteral("(%1, %2)").arg(RealToTextFixed(double(X), 4), RealToTextFixed(double(Y), 4)));
}

// ---- Worker messages -----------------------------------------------------------------------

void TfrmMain::customEvent(QEvent* Event) {
  if (Event->type() == TOrbitMessageEvent::OrbitsComputed)
    WMOrbitsComputed(*static_cast<TOrbitMessageEvent*>(Event));
  else if (Event->type() == TOrbitMessageEvent::OrbitProgress)
    WMOrbitProgress(*static_cast<TOrbitMessageEvent*>(Event));
  else
    QMainWindow::customEvent(Event);
}

// WParam carries the address of the worker and LParam that of its finished set. The set is moved
// out while the worker is still alive; the unique_ptr deletes the worker when the function
// returns.
void TfrmMain::WMOrbitsComputed(const TOrbitMessageEvent& Message) {
  // The worker goes whatever happens below; deleting it joins its thread.
  const std::unique_ptr<TOrbitGen> worker(reinterpret_cast<TOrbitGen*>(Message.WParam));
  TKvSet& set = *reinterpret_cast<TKvSet*>(Message.LParam);
  RunGuarded([&] {
    // A set with neither name changes no member and only causes a repaint.
    if (set.Name == kSmallSetName) {
      FLowRes = std::move(set);
    } else if (set.Name == kLargeSetName) {
      FHighRes = std::move(set);
      // From here on the request handler may choose the large set. The progress display ends with
      // this set only, as the small one arriving does not end the wait.
      FHaveHighRes = true;
      HideProgress();
    }
    Invalidate();
  });
}

void TfrmMain::WMOrbitProgress(const TOrbitMessageEvent& Message) {
  // The maximum goes first because QProgressBar ignores a value outside its range: after a run of
  // 100 steps, the value 300 of a run of 500 would be lost the other way round.
  ProgressBar1->setMaximum(static_cast<int>(Message.LParam));
  ProgressBar1->setValue(static_cast<int>(Message.WParam));
}

// ---- Status bar ----------------------------------------------------------------------------

void TfrmMain::ShowProgress() { StatusBar1->ShowProgress(); }

void TfrmMain::HideProgress() { StatusBar1->HideProgress(); }

void TfrmMain::SetLowResIndicator(bool LowRes) {
  // At once, unless the request comes from inside the plot's own paint event (then with the
  // next paint of the window).
  StatusBar1->SetLowResIndicator(
      LowRes, !VisualizationControl2D1->testAttribute(Qt::WA_WState_InPaintEvent));
}

void TfrmMain::MemUsageTimer() { MemUsageCheck(MemoryUsed()); }

void TfrmMain::MemUsageCheck(std::uint64_t Bytes) {
  // The shift drops the fraction: 1572864 bytes, one and a half MiB, count as 1.
  const std::uint64_t mb = Bytes >> 20;
  // The number in brackets is the count of workers alive. Workers change it from outside this
  // function, so it is read again below.
  StatusBar1->SetPanelText(0, QStringLiteral("%1 MB (%2)").arg(mb).arg(OrbitGenCount.load()));
  // Only a running computation can be stopped: with none alive the figure is all that is
  // shown (sets already held may exceed the limit; telling that a calculation was aborted
  // would be false, and it would repeat every second). Ticks while the watchdog's own box is
  // open only update the figure.
  if (mb <= kMemoryLimitMiB || OrbitGenCount.load() == 0 || FWatchdogBoxOpen) return;
  RequestAbort();
  StatusBar1->SetProgressError();
  // Set before exec, whose own event loop lets this timer go on ticking; otherwise each tick over
  // the limit could open one more box.
  FWatchdogBoxOpen = true;
  QMessageBox box(
      QMessageBox::Critical, windowTitle(),
      QStringLiteral("The calculation was aborted because too much memory was being used for it."),
      QMessageBox::Ok, this);
  box.exec();
  FWatchdogBoxOpen = false;
  // Hidden only once the box is closed, so the bar keeps its error state while the message is
  // read.
  HideProgress();
}

// ---- Closing -------------------------------------------------------------------------------

void TfrmMain::closeEvent(QCloseEvent* Event) {
  bool canClose = true;
  FormCloseQuery(canClose);
  if (canClose)
    Event->accept();
  else
    Event->ignore();
}

// Decides whether the window can close now. Workers address their messages to this window, so it
// has to outlive them. If some are still alive after the short wait, the close is refused and
// FClosePoll tries again later.
void TfrmMain::FormCloseQuery(bool& CanClose) {
  aAbortExecute();
  // Up to 100 ms for the workers to go: aborted ones delete themselves, finished ones are
  // deleted by handling their result here.
  QElapsedTimer waited;
  waited.start();
  for (;;) {
    // The event loop does not run during this wait, so results are delivered by hand. Naming the
    // one event type keeps input and repaints from being handled in the middle of closing.
    QCoreApplication::sendPostedEvents(this, TOrbitMessageEvent::OrbitsComputed);
    // Tested after the delivery, so a worker deleted by it ends the wait at once, and results are
    // delivered at least once before the time limit counts.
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
  // The close was called off, so there is nothing left to poll for.
  if (!FClosePending) {
    FClosePoll.stop();
    return;
  }
  // The abort of the close query stopped the workers alive then; the window waits for them to
  // go, and never closes under an open modal dialog.
  if (OrbitGenCount.load() != 0 || QApplication::activeModalWidget()) return;
  // Withdrawn before close(), which runs the close query again; that query sets it anew if a
  // worker is alive by then.
  EndPendingClose();
  close();
}

// Does no harm when no close is pending, so commands call it without asking first.
void TfrmMain::EndPendingClose() {
  FClosePending = false;
  FClosePoll.stop();
}

// Goes through closeEvent, so the workers are waited for just as when the window is closed in any
// other way.
void TfrmMain::aExitExecute() { close(); }

// ---- Angle ---------------------------------------------------------------------------------

void TfrmMain::aAngleSelExecute() {
  if (!FAngleWindow) return;
  FAngleWindow->setVisible(!FAngleWindow->isVisible());
  // Qt has already flipped the checkable action when its handler runs, so the mark is set again
  // from what the window really shows.
  aAngleSelUpdate();
}

void TfrmMain::aAngleSelUpdate() {
  aAngleSel->setChecked(FAngleWindow && FAngleWindow->isVisible());
}

void TfrmMain::aAngleExecute() {
  QString text = RealToText15(GetAngle());
  if (!TMultiInputBox::InputText(this, windowTitle(), QStringLiteral("Please enter the new angle:"),
                                 text))
    return;
  const long double v = TextToReal(text);
  // An equal value returns here, before ChangeAngle would throw away the computed sets.
  if (v == static_cast<long double>(GetAngle())) return;
  ChangeAngle(static_cast<double>(v), true);
  if (FAngleWindow && FAngleWindow->isVisible()) FAngleWindow->FormShow();
}

// For a value that may change again soon: only the small set is computed, so a quick series of
// angles does not start a long run for each. This is not a bound action, so it calls off a pending
// close itself.
void TfrmMain::PreviewAngle(double Value) {
  EndPendingClose();
  ChangeAngle(Value, false);
}

// Starts the large set even when the angle equals the one last previewed, because the preview did
// not compute it.
void TfrmMain::CommitAngle(double Value) { ChangeAngle(Value, true); }

void TfrmMain::ChangeAngle(double Value, bool WithLargeSet) {
  // Comes before the workers are started: the angle is shared by the whole process, and they are
  // to compute the new map.
  SetAngle(Value);
  // The old map's sets and orbits go; the small set is shown with "Low-res" until a large set
  // of the new map arrives.
  ClearSet(FLowRes);
  ClearSet(FHighRes);
  ClearSet(FOrbits);
  // Without this the request handler would lend the emptied large set instead of the small one.
  FHaveHighRes = false;
  if (WithLargeSet) ShowProgress();
  StartOrbitGen(this, kLowResLength, kSmallSet);
  if (WithLargeSet) StartOrbitGen(this, FHighResLen, kLargeSet);
  RefreshSymmetryLine();
}

// ---- Computation commands ------------------------------------------------------------------

void TfrmMain::aHighResLenExecute() {
  int n = FHighResLen;
  if (!TMultiInputBox::InputInteger(
          this, windowTitle(),
          QStringLiteral("Please enter the length of the high-resolution orbit:"), 0, 100000, n))
    return;
  // Kept for later runs as well: a committed angle and aUnzoomExecute use the same length.
  FHighResLen = n;
  ShowProgress();
  StartOrbitGen(this, FHighResLen, kLargeSet);
}

void TfrmMain::aZoomExecute() {
  // Local to this command, so 20000 is offered each time and the stored length for the global set
  // stays as it was.
  int n = 20000;
  if (!TMultiInputBox::InputInteger(
          this, windowTitle(),
          QStringLiteral("Please enter the length of the high-resolution orbit:"), 0, 100000, n))
    return;
  ShowProgress();
  const TVisualizationControl2D& v = *VisualizationControl2D1;
  // Y grows upwards in the map, so the top left corner pairs XMin with YMax. A view from -1.5 to
  // 1.5 both ways gives (-1.5, 1.5) and (1.5, -1.5).
  const TMapPoint topLeft{static_cast<double>(v.XMin), static_cast<double>(v.YMax)};
  const TMapPoint bottomRight{static_cast<double>(v.XMax), static_cast<double>(v.YMin)};
  // The clipped set carries the name of the large set, so on arrival it takes the place of the
  // global one in FHighRes.
  StartOrbitGenClipped(this, n, kLargeSet, topLeft, bottomRight);
}

// Computes the global set again, since a clipped one has overwritten it. The edges of the view are
// not touched here.
void TfrmMain::aUnzoomExecute() {
  ShowProgress();
  StartOrbitGen(this, FHighResLen, kLargeSet);
}

// The small set is kept, and with FHaveHighRes false the plot falls back to it.
void TfrmMain::aClearExecute() {
  RequestAbort();
  ClearSet(FHighRes);
  ClearSet(FOrbits);
  FHaveHighRes = false;
  Invalidate();
}

// Asks the workers to stop and returns without waiting. Code that needs them gone has to watch
// OrbitGenCount, as the close query does.
void TfrmMain::aAbortExecute() {
  RequestAbort();
  HideProgress();
}

// Ends all three pick modes without asking which is on, since ending one that is off only
// refreshes the hint and the cursor.
void TfrmMain::aCancelExecute() {
  EndPickCentre();
  EndPickOrbit();
  EndPickAnimOrbit();
  // The timer stops before the orbit it steps through is emptied.
  AnimTimer.stop();
  ClearSet(FAnimOrbit);
}

// ---- Pick modes and the mouse --------------------------------------------------------------

void TfrmMain::BeginPickCentre() { BeginPick(FPickCentre, kPickCentreHint); }

void TfrmMain::EndPickCentre() { EndPick(FPickCentre); }

void TfrmMain::BeginPickOrbit() { BeginPick(FPickOrbit, kPickOrbitHint); }

void TfrmMain::EndPickOrbit() { EndPick(FPickOrbit); }

void TfrmMain::BeginPickAnimOrbit() { BeginPick(FPickAnimOrbit, kPickOrbitHint); }

void TfrmMain::EndPickAnimOrbit() { EndPick(FPickAnimOrbit); }

// Mode is one of the three pick flags. Starting one does not end another, so several can be on at
// once, and the latest hint is shown.
void TfrmMain::BeginPick(bool& Mode, const QString& Hint) {
  Mode = true;
  StatusBar1->SetSimpleText(Hint);
  VisualizationControl2D1->setCursor(Qt::CrossCursor);
}

void TfrmMain::EndPick(bool& Mode) {
  // Cleared first because Mode refers to one of the flags tested below. The hint of a mode still
  // on then comes back; text and cursor are reset only when none is left.
  Mode = false;
  if (FPickOrbit || FPickAnimOrbit) {
    StatusBar1->SetSimpleText(kPickOrbitHint);
  } else if (FPickCentre) {
    StatusBar1->SetSimpleText(kPickCentreHint);
  } else {
    StatusBar1->SetSimpleText(QString());
    VisualizationControl2D1->unsetCursor();
  }
}

// Serves each pick mode that is on, in the order below. With centring and an orbit both on, the
// view moves first, and pickedPoint, evaluated later, converts the pixel in the new view.
void TfrmMain::VisualizationControl2D1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int X,
                                                int Y) {
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  // The world point under the pixel in the current view (the conversion gives [x, -y]).
  auto pickedPoint = [&] {
    const TKvRArray p = plot.PixelToWorld(QPoint(X, Y));
    return TMapPoint{static_cast<double>(p[0]), static_cast<double>(-p[1])};
  };
  if (FPickCentre) {
    const TKvRArray p = plot.PixelToWorld(QPoint(X, Y));
    const TKvR x = p[0], y = -p[1];
    // Half the old size on either side keeps the zoom: a view 3 wide centred at x = 0.5 runs from
    // -1 to 2.
    plot.SetView(x - plot.ViewWidth / 2, x + plot.ViewWidth / 2, y - plot.ViewHeight / 2,
                 y + plot.ViewHeight / 2);
    EndPickCentre();
  }
  if (FPickOrbit) {
    TKvSet orbit;
    ComputeOrbit(pickedPoint(), kSingleOrbitLength, static_cast<int>(FOrbitColor), orbit);
    TKvSet merged;
    // The union goes into a set of its own because FOrbits is one of its inputs; moving it back
    // keeps the orbits picked earlier.
    SetUnion(FOrbits, orbit, merged);
    FOrbits = std::move(merged);
    plot.Redraw();
    plot.Present();
    EndPickOrbit();
  }
  if (FPickAnimOrbit) {
    TKvSet orbit;
    ComputeOrbit(pickedPoint(), kSingleOrbitLength, static_cast<int>(FOrbitColor), orbit);
    FAnimOrbit = std::move(orbit);
    // A new orbit starts from its first point, not from where the last animation had got to.
    FAnimIndex = 0;
    AnimTimer.start();
    EndPickAnimOrbit();
  }
}

// Moves the disk on by one point of the orbit at each tick, by replacing its draw job.
void TfrmMain::AnimTimerTimer() {
  const std::size_t count = FAnimOrbit.RealVectors.size();
  // An empty orbit has no point to show, and the remainder by count below would divide by zero.
  if (count == 0) return;
  TVisualizationControl2D& plot = *VisualizationControl2D1;
  // The disk of the last tick goes before the new one is added under the same name, so that they
  // do not pile up.
  plot.RemoveJob(kAnimDiskJob, 1);
  TDrawJob2D job = DefaultDrawJob2D();
  job.Name = kAnimDiskJob;
  job.Kind = diCircle;
  job.Style.Color = 0xFFFFFF;
  job.Style.FillColor = FOrbitColor;
  job.Style.Filled = true;
  job.Style.Anchor = AnchorMiddleCenter;
  job.P1 = FAnimOrbit.RealVectors.Get(static_cast<std::size_t>(FAnimIndex) % count);
  // Taken from the view's width, so the disk keeps its proportion at any zoom: a view 3 wide gives
  // 0.01875.
  job.Radius = plot.ViewWidth / 160;
  plot.AddJob(job, 2);
  // Wraps to the start after the last point: with 5000 points, 4999 is followed by 0. At 500 ms a
  // step such a round takes about 42 minutes.
  FAnimIndex = static_cast<int>((static_cast<std::size_t>(FAnimIndex) + 1) % count);
}

// ---- Errors --------------------------------------------------------------------------------

void TfrmMain::RunGuarded(const std::function<void()>& Command) {
  // Qt does not support exceptions that leave an event handler, so those derived from
  // std::exception are turned into a message here.
  try {
    Command();
  } catch (const std::exception& Error) {
    ReportError(QString::fromStdString(Error.what()));
  }
}

void TfrmMain::ReportError(const QString& Message) {
  QMessageBox box(QMessageBox::Critical, windowTitle(), Message, QMessageBox::Ok, this);
  // Waits for the user in an event loop of its own. The box is modal, so ClosePendingTimer does
  // not close the window while it is open.
  box.exec();
}
