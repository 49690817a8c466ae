/*
 * Builds the main window, wires its parts together and takes them down again. The constructor
 * makes the plot control and the status bar, then the helpers, which get the window as
 * IWindowServices and in part callbacks that read its members when called; actions and menus
 * follow, and FormCreate starts the first orbit workers. Work on FJobBoard reports its changes to
 * ProgressCheck. Actions connected through bind run under RunGuarded, so a standard exception ends
 * in an error box. The destructor releases the parts in a fixed order, as some refer to others.
 */
#include "mainWin.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProgressBar>
#include <QThread>
#include <cmath>
#include <exception>
#include <memory>

#include "DeepView.h"
#include "DrawJobs.h"
#include "ErrorBox.h"
#include "HeapMemory.h"
#include "HenonMap.h"
#include "IndicatorOverlays.h"
#include "MainPicture.h"
#include "MultiInputBox.h"
#include "NumberText.h"
#include "OrbitExport.h"
#include "OrbitGen.h"
#include "OrbitInspectorDock.h"
#include "OrbitMessages.h"
#include "ParameterChartWindow.h"
#include "PeriodicOrbitsPanel.h"
#include "PictureFiles.h"
#include "SessionFiles.h"
#include "TessvoldColorDialog.h"
#include "VisualizationControl2D.h"
#include "ManifoldOverlay.h"
namespace {

constexpr int kPlotWidth = 1104;
constexpr int kClientHeight = 598;  // plot and status bar

// Keys of the numeric keypad that are other keys than their look-alikes on the main keyboard
// (digits, signs, the decimal key). Qt matches a keypad key that has no shortcut of its own
// against the shortcuts of the main keyboard's key; answering its shortcut-override query
// stops that, and the key goes to the focused widget as an ordinary key press.
class TKeypadShortcutFilter : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Only the shortcut-override query is answered; the key press that follows passes through
  // unchanged. Both steps are needed: accept tells Qt that the key is claimed, so no shortcut
  // fires, and returning true keeps the event from the watched object, which could still answer it
  // differently.
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::ShortcutOverride) {
      const auto* key = static_cast<QKeyEvent*>(Event);
      if ((key->modifiers() & Qt::KeypadModifier) && IsKeypadOnlyKey(key->key())) {
        Event->accept();
        return true;
      }
    }
    return QObject::eventFilter(Watched, Event);
  }

 private:
  // Called only for keys that carry the keypad modifier, since the key code alone does not tell
  // the two zeros apart. Keypad 0 arrives as Key_0 and would otherwise trigger aDefView, which has
  // that shortcut. Ctrl with a keypad key is caught too, because the caller tests a single bit of
  // the modifiers. Keypad arrows and Enter are not in the list and keep Qt's usual handling.
  static bool IsKeypadOnlyKey(int Key) {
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
  VisualizationControl2D1->OnPointSetRequest = [this](const QString& SetName, PKvSet& PointSet) {
    VisualizationControl2D1PointSetRequest(SetName, PointSet);
  };
  VisualizationControl2D1->OnPaintJob = [this](const QString& JobName, QImage& Frame,
                                               const TPlotMap& Map) {
    // A local copy, so clearing Manifolds below affects this one paint and not the next.
    TSceneFrame frame = WindowFrame();
    // The plot's own frame lays the manifolds' picture drawn on a worker over itself; an export
    // draws them at its own size.
    if (frame.Manifolds && JobName == MainPicture::PeriodicJob &&
        &Frame == &VisualizationControl2D1->Frame()) {
      frame.ManifoldImage = FManifolds->ImageFor(Map, frame.ManifoldImageView);
      frame.Manifolds = nullptr;
    }
    // The order matters: PaintDeepJob is tried only for a job that PaintSceneJob turns down by
    // returning false.
    return PaintSceneJob(frame, JobName, Frame, Map) || PaintDeepJob(JobName, Frame, Map);
  };
  VisualizationControl2D1->OnStartMove = [this](QObject*) { VisualizationControl2D1StartMove(); };
  VisualizationControl2D1->OnEndMove = [this](QObject*) { VisualizationControl2D1EndMove(); };
  VisualizationControl2D1->OnDraw = [this](QObject*) { ViewDrawn(); };
  VisualizationControl2D1->OnCoordUpdate = [this](TKvR X, TKvR Y) {
    VisualizationControl2D1CoordUpdate(X, Y);
  };
  VisualizationControl2D1->OnMouseDown = [this](QObject*, Qt::MouseButton Button,
                                                Qt::KeyboardModifiers Shift, int X, int Y) {
    RunGuarded([&] { VisualizationControl2D1MouseDown(Button, Shift, X, Y); });
  };

  TessvoldColorDialog1 = new TTessvoldColorDialog(this);
  TessvoldColorDialog1->setObjectName(QStringLiteral("TessvoldColorDialog1"));

  CreateStatusBar();
  FSessions = std::make_unique<TSessionFiles>(static_cast<IWindowServices&>(*this));
  FPictures = std::make_unique<TPictureFiles>(static_cast<IWindowServices&>(*this));
  TOrbitExportSource exportSource;
  // The return type is spelled out because the lambda would otherwise return by value and copy the
  // whole vector at each call. The caller gets a reference to the window's own member and so sees
  // later changes to it.
  exportSource.PickedOrbits = [this]() -> const std::vector<TPickedOrbit>& {
    return FPickedOrbits;
  };
  exportSource.Streamed = [this] { return FDeepMode; };
  // ShownSet and ShownSetEnds choose by the same flag, so the set and its ends are of one
  // resolution: both high-res while FHaveHighRes is set, both low-res otherwise.
  exportSource.ShownSet = [this]() -> const TKvSet& { return FHaveHighRes ? FHighRes : FLowRes; };
  exportSource.ShownSetEnds = [this]() -> const std::vector<std::size_t>& {
    return FHaveHighRes ? FHighResEnds : FLowResEnds;
  };
  exportSource.SetStatusText = [this](const QString& Text) { StatusBar1->SetSimpleText(Text); };
  exportSource.StatusText = [this] {
    return StatusBar1->IsSimple() ? StatusBar1->SimpleText() : QString();
  };
  // FPictures keeps the folder for several helpers: the indicators and the periodic orbits panel
  // copy this function below, so they all read the same one.
  exportSource.Folder = [this] { return FPictures->Folder(); };
  exportSource.SetFolder = [this](const QString& Folder) { FPictures->SetFolder(Folder); };
  TIndicatorOverlaysSource indicatorSource;
  indicatorSource.StreamedLength = [this] {
    // The optional gives two answers in one: a value means that deep mode is on and tells the
    // length, nullopt means that it is off, whatever FDeepLength still holds.
    return FDeepMode ? std::optional(FDeepLength) : std::nullopt;
  };
  indicatorSource.ColourByChanged = [this] { ColourByChanged(); };
  indicatorSource.Folder = exportSource.Folder;
  indicatorSource.SetFolder = exportSource.SetFolder;
  FIndicators = std::make_unique<TIndicatorOverlays>(static_cast<IWindowServices&>(*this),
                                                     std::move(indicatorSource));
  TManifoldOverlaySource manifoldSource;
  // FPeriodic is made only after this overlay. The lambda reads the member at the time of the
  // call, so the order works as long as nothing asks for the orbit before FPeriodic exists.
  manifoldSource.SelectedOrbit = [this] { return FPeriodic->SelectedOrbit(); };
  manifoldSource.ColourDialog = [this]() -> TTessvoldColorDialog& { return *TessvoldColorDialog1; };
  FManifolds = std::make_unique<TManifoldOverlay>(static_cast<IWindowServices&>(*this),
                                                  std::move(manifoldSource));
  TPeriodicOrbitsSource periodicSource;
  periodicSource.BeginPick = [this] { BeginPickPeriodic(); };
  periodicSource.SceneEdited = [this](const QString& Name) { SceneEdited(Name); };
  periodicSource.Cleared = [this] {
    // FSceneOrbitsJob also serves the request that FScenePickedPending marks, so it is stopped
    // only when that flag is clear; stopping it regardless would lose that result as well.
    FSceneNewtonPending = false;
    if (!FScenePickedPending) FSceneOrbitsJob.Stop();
  };
  periodicSource.Folder = exportSource.Folder;
  FPeriodic = std::make_unique<TPeriodicOrbitsPanel>(static_cast<IWindowServices&>(*this),
                                                     std::move(periodicSource));
  FPeriodic->OnDockToggled = [this] { FDockToggled = true; };
  // Made last of the helpers because exportSource is moved from here: the indicators and the
  // periodic orbits panel had to copy their folder functions out of it first.
  FOrbitExport =
      std::make_unique<TOrbitExport>(static_cast<IWindowServices&>(*this), std::move(exportSource));
  // The order counts. CreateMenus puts the actions made here on the menus and calls the helpers
  // made above, and CreateOrbitInspector finds the View menu through aSymmetry, which has to be on
  // it by then.
  CreateActions();
  CreateMenus();
  WatchPlotResizes();
  CreateOrbitInspector();
  CreateEditActions();
  // The jobs are joined to the board, and the board to ProgressCheck, before FormCreate starts the
  // first workers; otherwise their start would go unnoticed.
  FOrbitJobs.SetBoard(&FJobBoard);
  FJobBoard.OnChange = [this] { ProgressCheck(); };

  // Black behind the plot (the plot itself covers the whole area with its background).
  QPalette black = VisualizationControl2D1->palette();
  black.setColor(QPalette::Window, Qt::black);
  VisualizationControl2D1->setPalette(black);

  EndMove.setInterval(1000);
  connect(&EndMove, &QTimer::timeout, this, [this] { RunGuarded([this] { EndMoveTimer(); }); });
  MemUsage.setInterval(1000);
  connect(&MemUsage, &QTimer::timeout, this, [this] { MemUsageTimer(); });
  AnimTimer.setInterval(500);
  connect(&AnimTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { AnimTimerTimer(); }); });
  // Installed on the application, the filter sees the events of the GUI thread's objects,
  // whichever widget has the focus. The window owns it, and Qt drops a destroyed filter by itself,
  // so the destructor need not remove it.
  qApp->installEventFilter(new TKeypadShortcutFilter(this));

  // The constant covers the plot and the status bar only, so the menu bar's height is added. Its
  // size hint depends on its entries and is therefore asked for after CreateMenus.
  resize(kPlotWidth, menuBar()->sizeHint().height() + kClientHeight);

  // Has to be set before FormCreate, which passes it to StartLargeSet.
  FHighResLen = HighResLen;
  FormCreate();
  MemUsage.start();
}

TfrmMain::~TfrmMain() {
  FJobBoard.OnChange = nullptr;  // the status bar goes with the window
  // The docks hide as the window goes: nothing of the window hears them from here on.
  if (FPeriodic) FPeriodic->OnDockToggled = nullptr;
  if (FInspector) FInspector->OnDockToggled = nullptr;
  // Pictures handed over are written before the window goes.
  FPictures.reset();
  FOrbitExport.reset();  // a set being written is written whole
  EndMove.stop();
  MemUsage.stop();
  AnimTimer.stop();
  ShutdownOrbitGens(this);
  delete FDeepView;  // stops and joins its thread
  FDeepView = nullptr;
  FIndicators.reset();     // stops and joins the overlays' threads
  // Goes before FPeriodic: its SelectedOrbit callback dereferences that pointer, which is null
  // once FPeriodic has been reset.
  FManifolds.reset();
  FPeriodic.reset();  // stops and joins the search's threads
  delete FChartWindow;  // its runners leave the board before the board goes
  FChartWindow = nullptr;
  if (FAngleWindow) {
    // The callback calls aAngleSelUpdate on this window, so it is cut first in case the deletion
    // changes the other window's visibility.
    FAngleWindow->OnVisibilityChange = nullptr;
    delete FAngleWindow;
    FAngleWindow = nullptr;
  }
  // The control goes before the sets it borrows from.
  delete VisualizationControl2D1;
  // Deleting a child takes it off its parent's list, so the base class does not delete the control
  // a second time.
  VisualizationControl2D1 = nullptr;
}

// Sets the starting state and begins computing. It runs near the end of the constructor because it
// needs the plot control, the board and FHighResLen; the plot gets its jobs and its view before
// the first worker is started.
void TfrmMain::FormCreate() {
  FAnimIndex = 0;
  FPickAnimOrbit = false;
  FPickCentre = false;
  FPickOrbit = false;
  FHaveHighRes = false;
  FMoving = false;
  FOrbitColor = 255;
  FDeepView = new TDeepView();
  FDeepView->SetBoard(&FJobBoard);
  for (const TDrawJob2D& job : MainPicture::Jobs(true)) VisualizationControl2D1->AddJob(job, 2);
  const MainPicture::TView& view = MainPicture::DefaultView;
  VisualizationControl2D1->SetView(view[0], view[1], view[2], view[3]);
  // The small set is started first. With FHaveHighRes false, it is the one that ShownSet hands out
  // until the large set takes its place.
  FOrbitJobs.Start(MainPicture::LowResLength, MainPicture::SmallSet);
  StartLargeSet(FHighResLen);
  RefreshSymmetryLine();
  // The timed message of the status bar ("Saved <file>") goes unless something replaced it.
  FTimedMessageTimer.setSingleShot(true);
  FTimedMessageTimer.setInterval(4000);
  connect(&FTimedMessageTimer, &QTimer::timeout, this, [this] {
    if (StatusBar1->SimpleText() == FTimedMessage) StatusBar1->SetSimpleText(QString());
    // Forgotten even when another text has taken over the bar: ShowTimedMessage compares with it,
    // and a leftover would let a later message overwrite an equal text that is not a timed one.
    FTimedMessage.clear();
  });
}

// Takes ownership: the destructor deletes Window. Null is accepted, in which case no callback is
// set, but the action is still brought up to date.
void TfrmMain::SetAngleWindow(TfrmAngle* Window) {
  FAngleWindow = Window;
  if (FAngleWindow) FAngleWindow->OnVisibilityChange = [this] { aAngleSelUpdate(); };
  aAngleSelUpdate();
}

// The action belongs to the window but does nothing yet: its shortcut works only once it has been
// added to a menu or a widget, and its handler is connected separately in CreateActions.
QAction* TfrmMain::MakeAction(const char* Name, const QString& Category, const QString& Caption) {
  auto* action = new QAction(Caption, this);
  action->setObjectName(QString::fromLatin1(Name));
  action->setProperty("Category", Category);
  return action;
}

void TfrmMain::CreateActions() {
  const QString image = QStringLiteral("Image"), view = QStringLiteral("View"),
                compute = QStringLiteral("Compute");

  aExit = MakeAction("aExit", image, QStringLiteral("E&xit"));
  aExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));

  aAngleSel = MakeAction("aAngleSel", view, QStringLiteral("&Angle selector"));
  aAngleSel->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
  // Qt flips the mark of a checkable action before it emits triggered, so a handler finds the new
  // state already set.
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
  aZoomOut->setShortcuts({QKeySequence(Qt::Key_Minus), QKeySequence(Qt::CTRL | Qt::Key_Minus)});
  aDefView = MakeAction("aDefView", view, QStringLiteral("&Default view"));
  aDefView->setShortcuts({QKeySequence(Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_0)});
  aAspect = MakeAction("aAspect", view, QStringLiteral("Set as&pect ratio..."));
  aAspect->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  // As a web browser steps through pages. An edit box with the focus keeps its Backspace (it
  // takes the key before the window's shortcuts see it).
  aBack = MakeAction("aBack", view, QStringLiteral("&Back"));
  aBack->setShortcut(QKeySequence(Qt::Key_Backspace));
  // Back and Forward both start out disabled, since no view has been left yet.
  aBack->setEnabled(false);
  aForward = MakeAction("aForward", view, QStringLiteral("&Forward"));
  aForward->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Backspace));
  aForward->setEnabled(false);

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
  aShortcuts =
      MakeAction("aShortcuts", QStringLiteral("Help"), QStringLiteral("&Keyboard shortcuts"));
  aAbout = MakeAction("aAbout", QStringLiteral("Help"), QStringLiteral("&About"));
  aDensityShading =
      MakeAction("aDensityShading", QStringLiteral("Format"), QStringLiteral("&Density shading"));
  aDensityShading->setCheckable(true);
  aFramedAxes = MakeAction("aFramedAxes", QStringLiteral("Format"), QStringLiteral("F&ramed axes"));
  aFramedAxes->setCheckable(true);
  // Not connected through bind, whose handlers take no argument: this one needs the new check
  // state. EndPendingClose is therefore called here by hand.
  connect(aFramedAxes, &QAction::triggered, this, [this](bool Checked) {
    EndPendingClose();
    SetFramedAxes(Checked);
  });
  aGoTo = MakeAction("aGoTo", QStringLiteral("View"), QStringLiteral("&Go to..."));
  aGoTo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  const QString analysis = QStringLiteral("Analysis");
  aParameterChart =
      MakeAction("aParameterChart", analysis, QStringLiteral("Parameter &chart..."));
  aSymmetryCurves = MakeAction("aSymmetryCurves", analysis, QStringLiteral("&Symmetry curves"));
  aSymmetryCurves->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Y));
  aSymmetryCurves->setCheckable(true);
  aCancel = MakeAction("aCancel", QString(), QStringLiteral("Cancel"));
  aCancel->setShortcut(QKeySequence(Qt::Key_Escape));
  addAction(aCancel);  // on no menu: only its shortcut reaches it

  // Gives an action its handler with the common steps around it. Whether it is aExit is settled
  // once, while binding: aExit leaves a pending close alone, the other actions bound here end it
  // first. The inner lambda copies Handler and closing, because bind's own variables are gone by
  // the time the action fires.
  auto bind = [this](QAction* Action, void (TfrmMain::*Handler)()) {
    const bool closing = Action == aExit;
    connect(Action, &QAction::triggered, this, [this, Handler, closing] {
      if (!closing) EndPendingClose();
      RunGuarded([this, Handler] { (this->*Handler)(); });
    });
  };
  bind(aExit, &TfrmMain::aExitExecute);
  bind(aSymmetry, &TfrmMain::aSymmetryExecute);
  bind(aCentre, &TfrmMain::aCentreExecute);
  bind(aZoomIn, &TfrmMain::aZoomInExecute);
  bind(aZoomOut, &TfrmMain::aZoomOutExecute);
  bind(aDefView, &TfrmMain::aDefViewExecute);
  bind(aAspect, &TfrmMain::aAspectExecute);
  bind(aBack, &TfrmMain::aBackExecute);
  bind(aForward, &TfrmMain::aForwardExecute);
  bind(aColor, &TfrmMain::aColorExecute);
  bind(aFade, &TfrmMain::aFadeExecute);
  bind(aShortcuts, &TfrmMain::aShortcutsExecute);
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
  bind(aDensityShading, &TfrmMain::aDensityShadingExecute);
  bind(aGoTo, &TfrmMain::aGoToExecute);
  bind(aParameterChart, &TfrmMain::aParameterChartExecute);
  bind(aSymmetryCurves, &TfrmMain::aSymmetryCurvesExecute);
}

void TfrmMain::CreateMenus() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* image = bar->addMenu(QStringLiteral("&Image"));
  FPictures->CreateActions(image);
  // Remembers the last picture action as a place in the menu for FIndicators below. It has to be
  // read before the export and the sessions add theirs, and it needs at least one action on the
  // menu, as last() must not be called on an empty list.
  QAction* pictures = image->actions().last();
  FOrbitExport->CreateActions(image);
  FSessions->CreateActions(image);
  image->addSeparator();
  image->addAction(aExit);

  QMenu* view = bar->addMenu(QStringLiteral("&View"));
  view->addActions({aAngleSel, aSymmetry});
  view->addSeparator();
  view->addActions({aCentre, aGoTo});
  view->addSeparator();
  view->addActions({aZoomIn, aZoomOut, aDefView});
  view->addSeparator();
  view->addActions({aBack, aForward});
  view->addSeparator();
  view->addAction(aAspect);
  // The marks are refreshed each time the menu opens, so they are right even if the state changed
  // by some way other than these actions.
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

  QMenu* format = bar->addMenu(QStringLiteral("&Format"));
  format->addActions({aColor, aDensityShading, aFramedAxes});
  bar->addMenu(QStringLiteral("&Transform"))->addAction(aFade);
  QMenu* analysis = bar->addMenu(QStringLiteral("&Analysis"));
  FPeriodic->CreateActions(analysis);
  analysis->addSeparator();
  analysis->addAction(aSymmetryCurves);
  analysis->addSeparator();
  // Called at this point because the helpers append to the Analysis menu in the order of these
  // calls; the separators before and after set its group apart.
  FIndicators->CreateActions(image, pictures, format, analysis);
  analysis->addSeparator();
  FManifolds->CreateActions(analysis);
  analysis->addSeparator();
  analysis->addAction(aParameterChart);
  bar->addMenu(QStringLiteral("&Help"))->addActions({aShortcuts, aAbout});
}

void TfrmMain::CreateOrbitInspector() {
  FInspector = std::make_unique<TOrbitInspectorDock>(static_cast<IWindowServices&>(*this));
  FInspector->OnDockToggled = [this] { FDockToggled = true; };
  // On the View menu, after the line of symmetry.
  for (QObject* object : aSymmetry->associatedObjects())
    if (auto* menu = qobject_cast<QMenu*>(object)) FInspector->CreateActions(menu, aSymmetry);
}

void TfrmMain::CreateStatusBar() {
  StatusBar1 = new TStatusBar(this);
  setStatusBar(StatusBar1);
}

// ---- Errors --------------------------------------------------------------------------------

void TfrmMain::RunGuarded(const std::function<void()>& Command) {
  // The exception has to be caught here, since Qt does not support exceptions that leave a handler
  // into its event loop. The command ends where it threw; what it had changed by then stays
  // changed.
  try {
    Command();
  } catch (const std::exception& Error) {
    ReportError(QString::fromStdString(Error.what()));
  }
}

void TfrmMain::ReportError(const QString& Message) { ShowErrorBox(this, Message); }

void TfrmMain::ShowTimedMessage(const QString& Text) {
  // A timed message gives way to any other simple text on the bar. While "Saved a" is up, "Saved
  // b" may replace it, because the bar's text equals FTimedMessage; a text set by someone else
  // differs from it, and the new message is dropped. After a timeout both are empty, so the next
  // message is shown.
  if (StatusBar1->IsSimple() && StatusBar1->SimpleText() != FTimedMessage) return;
  FTimedMessage = Text;
  StatusBar1->SetSimpleText(Text);
  // Starting a running timer begins its interval anew, so a second message gets its full four
  // seconds and not the rest of the first one's.
  FTimedMessageTimer.start();
}

void TfrmMain::RunCommand(const std::function<void()>& Command) {
  // The same two steps, in the same order, that bind puts around the window's own handlers, for a
  // command passed in as a function.
  EndPendingClose();
  RunGuarded(Command);
}
