// TfrmMain: the main window. It holds the point sets (quick low-resolution set, detailed
// high-resolution set, picked orbits, animated orbit), lends them to the plot control while
// it paints, starts the orbit workers and takes their results over, and carries the commands,
// menus, status bar and timers.
//
// Everything here runs on the GUI thread. Workers only post their two messages to the window
// (TOrbitMessageEvent); the window never touches a running worker.
#pragma once

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "ColorModels.h"
#include "ColourMaps.h"
#include "KvStruct.h"
#include "MainPicture.h"
#include "PointExport.h"
#include "SceneRender.h"
#include "JobRunner.h"
#include "OrbitGenJobs.h"
#include "SceneDocument.h"
#include "SessionFile.h"
#include "StatusBar.h"
#include "ViewHistory.h"
#include "WindowServices.h"
#include "angleWin.h"

class QAction;
class QMenu;
class QImage;
class TPeriodicOrbitsPanel;
class QProgressBar;
class QProgressDialog;
class TDeepView;
class TOrbitMessageEvent;
class TOrbitInspectorDock;
class TSessionFiles;
class TPictureFiles;
class TOrbitExport;
class TIndicatorOverlays;
struct TDeepPart;
class TPictureWriter;
class TTessvoldColorDialog;
class TPlotMap;
class TManifoldOverlay;
class TVisualizationControl2D;
class TParameterChartWindow;

class TfrmMain : public QMainWindow, public IAngleTarget, private IWindowServices {
  Q_OBJECT

 public:
  // The orbit length of the "large" start-up computation is HighResLen (2000 in the program;
  // tests pass smaller lengths to stay fast).
  explicit TfrmMain(QWidget* Parent = nullptr, int HighResLen = MainPicture::DefaultHighResLength);
  // Stops and deletes this window's workers first, so none posts to it afterwards.
  ~TfrmMain() override;

  // The angle selector the program created for this window (owned by the window).
  void SetAngleWindow(TfrmAngle* Window);
  TfrmAngle* AngleWindow() const { return FAngleWindow; }

  // ---- Handlers ----------------------------------------------------------------------
  void FormPaint();
  void FormResize();
  void FormCloseQuery(bool& CanClose);
  void VisualizationControl2D1PointSetRequest(const QString& SetName, PKvSet& PointSet);
  void VisualizationControl2D1StartMove();
  void VisualizationControl2D1EndMove();
  void VisualizationControl2D1CoordUpdate(TKvR X, TKvR Y);
  void VisualizationControl2D1MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X,
                                        int Y);
  void WMOrbitsComputed(const TOrbitMessageEvent& Message);
  void WMOrbitProgress(const TOrbitMessageEvent& Message);
  void EndMoveTimer();
  void MemUsageTimer();
  // The watchdog for a given heap figure (MemUsageTimer passes MemoryUsed()): shows it, and
  // above 1500 MiB stops the running computations and says so.
  void MemUsageCheck(std::uint64_t Bytes);
  void AnimTimerTimer();

  // ---- Command handlers --------------------------------------------------------------
  void aExitExecute();
  void aAngleSelExecute();
  void aAngleSelUpdate();
  void aSymmetryExecute();
  void aSymmetryUpdate();
  void aCentreExecute() { BeginPickCentre(); }
  void aZoomInExecute();
  void aZoomOutExecute();
  void aDefViewExecute();
  void aAspectExecute();
  void aBackExecute();
  void aForwardExecute();
  void aFadeExecute();
  void aColorExecute();
  void aAboutExecute();
  void aShortcutsExecute();
  // Every command of the window with its menu and shortcuts, in menu order (commands on no
  // menu last): what "Keyboard shortcuts" lists.
  struct TShortcutRow {
    QString Menu, Command, Shortcuts;
  };
  QList<TShortcutRow> ShortcutRows() const;
  void aSpecificOrbitExecute() { BeginPickOrbit(); }
  void aAnimOrbitExecute() { BeginPickAnimOrbit(); }
  void aAngleExecute();
  void aHighResLenExecute();
  void aZoomExecute();
  void aUnzoomExecute();
  void aClearExecute();
  void aAbortExecute();
  void aCancelExecute();
  void aDensityShadingExecute();
  // View → Go to...: the view typed in (centre and width, or edges) as a navigation step.
  void aGoToExecute();
  // Format → Framed axes: an axis out of view drawn along the plot's edge.
  void SetFramedAxes(bool On);
  void aFindOrbitExecute() { BeginPickPeriodic(); }
  void aSymmetryCurvesExecute();

  // ---- Undo and redo (mainWinEdit.cpp) -------------------------------------------------------
  void aUndoExecute();
  void aRedoExecute();
  // The command Name has run: a step of the document when the scene changed.
  void SceneEdited(const QString& Name);
  const TSceneDocument& Document() const { return FDocument; }

  // ---- The scene shown (mainWinSession.cpp) ----------------------------------------------
  // What the window shows, as a session.
  TScene CurrentSession() const;
  // The window takes Session (checked already) as the commands would set each of its parts.
  void ApplySession(const TScene& Session);
  // Image → Open session, Save session, Recent sessions (files/SessionFiles.h).
  TSessionFiles& Sessions() { return *FSessions; }

  // The angle selector's operations (radians).
  void PreviewAngle(double Value) override;
  void CommitAngle(double Value) override;

  // ---- Helpers -----------------------------------------------------------------------
  void ShowProgress() override;
  void HideProgress() override;
  // Starts the whole-plane detailed set of orbit length length, with its progress.
  void StartLargeSet(int length);
  // The largest orbit length of a whole-plane detailed set that surely fits the memory the
  // watchdog allows, at the current angle and with the memory now in use.
  int LargestFittingLength() const;
  // The orbit-length box of the high-res commands: a length 0 … max, true on OK.
  bool InputOrbitLength(const QString& prompt, int max, int& length);
  void SetLowResIndicator(bool LowRes);
  // The quick set stands for the detailed one: the view moves, the large set is not there yet,
  // or the picture is streamed.
  bool ShowsQuickSet() const;

  // ---- Deep mode of the detailed picture (mainWinDeep.cpp) --------------------------------
  // The detailed picture drawn from per-pixel buffers computed for the current view and frame
  // size on a thread (TDeepView), without storing the orbits' points: for lengths whose stored
  // set would not fit, and for density shading. Clipped: the orbits clipped to the view, as
  // "Ultra high res at local view" does.
  void StartDeep(int Length, bool Clipped);
  // Computes the deep picture of the current view and frame size (superseding a running one).
  void RequestDeep();
  // Back to the stored picture: the running deep computation stops, its picture goes.
  void LeaveDeep();
  // Abort: the running deep computation stops; the deep picture shown, if any, stays, and its
  // length and clipping are the deep picture's from now on.
  void AbortDeep();
  // The deep picture was asked for (a length, Ultra high res), not only implied by density
  // shading or orbits coloured by an indicator at the stored length.
  bool DeepAsked() const;
  // Draws the "henon" job from the deep picture when one of the current view and size is held.
  bool PaintDeepJob(const QString& JobName, QImage& Frame, const TPlotMap& Map);
  // ---- Analysis overlays (analysis/IndicatorOverlays.h, analysis/ManifoldOverlay.h) -------
  // Format → Colour orbits by, Analysis → Indicator map, Image → Export field.
  TIndicatorOverlays& Indicators() { return *FIndicators; }
  // Analysis → Manifolds and the curves' colours.
  TManifoldOverlay& Manifolds() { return *FManifolds; }
  // Analysis → Parameter chart (mainWinChart.cpp): its window, made on first use.
  void aParameterChartExecute();
  TParameterChartWindow* ParameterChartWindow() const { return FChartWindow; }
  // Image → Export orbits (files/OrbitExport.h).
  TOrbitExport& OrbitExport() { return *FOrbitExport; }
  // ---- Periodic orbits (analysis/PeriodicOrbitsPanel.h) -----------------------------------
  // Analysis → Periodic orbits and Find orbit here, their dock and table.
  TPeriodicOrbitsPanel& Periodic() { return *FPeriodic; }
  // Analysis → Symmetry curves (mainWinAnalysis.cpp).
  bool HasSymmetryParabola() const;
  void BeginPickPeriodic();
  void EndPickPeriodic();
  // Stops the animated orbit; with removeDisk its disk leaves the picture too.
  void StopAnimation(bool removeDisk);
  void BeginPickCentre();
  void EndPickCentre();
  void BeginPickOrbit();
  // Adds the orbit from Start to the picked orbits, inspects it and redraws (Specific orbit).
  void AddPickedOrbit(double X, double Y);
  void EndPickOrbit();
  void BeginPickAnimOrbit();
  void EndPickAnimOrbit();
  bool HasSymmetryLine() const;
  void AddSymmetryLine();
  void RefreshSymmetryLine();
  // Schedules one FormPaint (several requests before it runs give one paint).
  void Invalidate() override;
  // Runs a command; an exception it raises is shown by the standard error report.
  void RunGuarded(const std::function<void()>& Command);
  // The application's standard error report: a modal error box with the message.
  void ReportError(const QString& Message) override;
  // Image → Save, Export as BMP, Copy picture (files/PictureFiles.h).
  TPictureFiles& Pictures() { return *FPictures; }

 protected:
  void customEvent(QEvent* Event) override;
  void resizeEvent(QResizeEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

 private:
  // Tests read the window's state through their probe (tests/support/MainWindowProbe.h).
  friend class TMainWindowProbe;

  // Every runner of the window's background work (the deep picture, the periodic search, the
  // analysis workers): what computes, Abort. Made before them, gone after them.
  TJobBoard FJobBoard;
  // The grid's orbit workers of the window, on the board.
  TOrbitGenJobs FOrbitJobs{this};
  // The orbits a scene holds by their starts (picked orbits, orbits found by Newton's method)
  // computed again for ApplySession, on a thread of the board. What it hands back is taken
  // while its part is still pending: a clear of that part, a new angle or a newer scene drops it.
  TJobRunner FSceneOrbitsJob{&FJobBoard};
  bool FScenePickedPending = false;
  bool FSceneNewtonPending = false;
  void StartSceneOrbits(const TScene& Scene);
  void SceneOrbitsArrived(TKvSet Set, std::vector<TPickedOrbit> Picked,
                          std::vector<Analysis::TPeriodicOrbit> Found);
  // A session's fades applied to the arriving detailed set on a thread of the board; the set is
  // taken once they are done. A new detailed set, a new angle, Clear and Abort stop it.
  TJobRunner FFadeJob{&FJobBoard};
  // The detailed set shown from now on, faded Fades times.
  void TakeLargeSet(TKvSet Set, std::vector<std::size_t> Ends, int Fades);
  bool FProgressWaiting = false;  // the bar goes once the runners have ended
  // Something computes: anything on the board.
  bool Computing() const;
  // Computations running, for the status bar.
  int ComputingCount() const;
  // A runner started or ended: the figures follow, and a progress bar waiting for the runners
  // goes (with "Done") once none computes.
  void ProgressCheck();

  // ---- Child controls ----------------------------------------------------------------
  TVisualizationControl2D* VisualizationControl2D1 = nullptr;
  TStatusBar* StatusBar1 = nullptr;
  QTimer EndMove;    // 1000 ms after navigation stops: redraw with the high-resolution set
  QTimer MemUsage;   // 1000 ms: memory figure and watchdog
  QTimer AnimTimer;  // 500 ms: the animation disk's next step
  TTessvoldColorDialog* TessvoldColorDialog1 = nullptr;  // chooses FOrbitColor

  // ---- Commands ----------------------------------------------------------------------
  QAction* aExit = nullptr;
  QAction* aAngleSel = nullptr;
  QAction* aSymmetry = nullptr;
  QAction* aCentre = nullptr;
  QAction* aZoomIn = nullptr;
  QAction* aZoomOut = nullptr;
  QAction* aDefView = nullptr;
  QAction* aAspect = nullptr;
  QAction* aBack = nullptr;
  QAction* aForward = nullptr;
  QAction* aSpecificOrbit = nullptr;
  QAction* aAnimOrbit = nullptr;
  QAction* aAngle = nullptr;
  QAction* aHighResLen = nullptr;
  QAction* aClear = nullptr;
  QAction* aZoom = nullptr;
  QAction* aUnzoom = nullptr;
  QAction* aAbort = nullptr;
  QAction* aColor = nullptr;
  QAction* aFade = nullptr;
  QAction* aShortcuts = nullptr;
  QAction* aAbout = nullptr;
  QAction* aCancel = nullptr;
  QAction* aDensityShading = nullptr;
  QAction* aFramedAxes = nullptr;
  QAction* aGoTo = nullptr;
  QAction* aSymmetryCurves = nullptr;

  QAction* aParameterChart = nullptr;

  // ---- State ---------------------------------------------------------------------------
  int FHighResLen = MainPicture::DefaultHighResLength;  // orbit length of the "large" computation
  bool FMoving = false;       // from a navigation step until EndMove fires
  TKvSet FHighRes;            // the latest "large" set
  TKvSet FLowRes;             // the latest "small" set
  // Where each orbit of the grid ends in FHighRes and FLowRes (set with them).
  std::vector<std::size_t> FHighResEnds, FLowResEnds;
  // Clear computed data discarded the detailed picture: the next view change computes it again.
  bool FDetailedCleared = false;
  TKvSet FOrbits;             // picked orbits (job "orbit")
  TKvSet FAnimOrbit;          // points of the animated orbit
  int FAnimIndex = 0;         // next animation point
  bool FHaveHighRes = false;  // a "large" set has arrived since the last clear
  TColor FOrbitColor = 255;   // picked and animated orbits (pure red)
  // The picked orbits one by one, in pick order, from their starts (FOrbits is their union).
  std::vector<TPickedOrbit> FPickedOrbits;
  bool FPickCentre = false;
  bool FPickOrbit = false;
  bool FPickAnimOrbit = false;
  // Deep mode: the detailed picture is computed into per-pixel buffers (TDeepView).
  TDeepView* FDeepView = nullptr;  // owned
  bool FDeepMode = false;
  int FDeepLength = 0;                   // its orbit length
  bool FDeepClipped = false;             // orbits clipped to the view
  bool FDensityShading = false;          // Format → Density shading
  std::shared_ptr<TDeepPart> FDeepPart;  // the latest deep picture computed (no buffers)
  QImage FDeepOverlay;                   // its orbits (DeepOverlay), laid over the frame
  // When ≥ 0, LargestFittingLength returns it (tests make a small length count as not fitting).
  int FFittingLengthLimit = -1;
  std::unique_ptr<TPeriodicOrbitsPanel> FPeriodic;
  bool FPickPeriodic = false;  // Find orbit here waits for its point
  bool FSymmetryCurves = false;  // Analysis → Symmetry curves

  // The document: the scene shown and its steps; the window's first settled scene starts it.
  TSceneDocument FDocument;
  bool FDocumentStarted = false;
  bool FApplyingScene = false;  // a scene is being shown: its parts are no steps
  QAction* aUndo = nullptr;
  QAction* aRedo = nullptr;
  void CreateEditActions();
  void StartDocument();
  void UpdateUndoActions();
  // Shows Scene (undo, redo) at the plot's size, its view fitted to it when the size differs.
  void ShowScene(TScene Scene);

  // The scene's picked orbits' starts (FOrbits holds their points), the fades applied to the
  // detailed set since it arrived and those to apply to the next one.
  std::vector<TSceneOrbit> FPickedStarts;
  int FFades = 0;
  int FPendingFades = 0;
  std::unique_ptr<TSessionFiles> FSessions;
  std::unique_ptr<TPictureFiles> FPictures;
  std::unique_ptr<TOrbitExport> FOrbitExport;
  // The stored detailed set faded Times times.
  void FadeHighRes(int Times);
  // Each point's colour faded Times times, in one pass; false when Stop was raised first.
  static bool FadePoints(TKvRealVectorList& Points, int Times,
                         const std::atomic<bool>* Stop = nullptr);
  // The fades of the detailed picture: those applied to the stored set, or to be applied to
  // the one on its way.
  int SceneFades() const { return FHaveHighRes ? FFades : FPendingFades; }
  // The orbit inspector (analysis/OrbitInspectorDock.h): View → Orbit inspector shows its
  // dock, which holds the facts of the orbit of the last pick and follows the angle.
  std::unique_ptr<TOrbitInspectorDock> FInspector;
  void CreateOrbitInspector();

  // The views shown, each settled one a step: a view drawn while no move is under way.
  TViewHistory FViewHistory;
  void RecordView();
  // A view drawn while no move is under way: a new one is a history step, and the overlays and
  // the deep picture follow it (whichever command changed it: a zoom, a centring, a drag's end).
  struct TSettledView {
    TViewHistory::TView Edges{};
    int Width = 0, Height = 0;
    bool operator==(const TSettledView&) const = default;
  };
  TSettledView FSettledView;
  TSettledView FDeepRequestedView;  // of the latest deep request
  TSettledView CurrentView() const;
  void ViewDrawn();
  // Shows View as a navigation step (the detailed pictures follow when the move ends).
  void GoToView(const TViewHistory::TView& View);
  void UpdateHistoryActions();

  void FormCreate();
  // What the plot's frame is drawn from besides the point sets (the scene's layers).
  TSceneFrame WindowFrame() const;
  // Colour orbits by has changed: the detailed picture turns deep to be coloured, or leaves it.
  void ColourByChanged();
  std::unique_ptr<TIndicatorOverlays> FIndicators;
  std::unique_ptr<TManifoldOverlay> FManifolds;
  // After a move or a new angle: the overlays follow the view and the angle.
  void AnalysisViewSettled();
  void AnalysisAngleChanged(bool WithLargeSet);
  void AnalysisAbort();
  // Runs handler from the event loop, once for any number of calls before it runs; pending
  // tells that it is on its way.
  void PostOnce(bool& pending, void (TfrmMain::*handler)());
  void CreateActions();
  void CreateMenus();
  void CreateStatusBar();
  // The plot's resizes by the window's layout alone (a dock shown, hidden or resized) keep its
  // scale (KeepPlotScale); the window's own fit the view to the new shape.
  void WatchPlotResizes();
  // The plot resized from Old to New (logical pixels) by the layout alone: the view keeps its
  // centre and its units per pixel.
  void KeepPlotScale(QSize Old, QSize New);
  QSize FPlotResizeWindowSize;  // the window's size at the plot's last resize
  bool FDockToggled = false;    // a dock was shown or hidden since the last FormResize
  // The angle operations' one path: new angle, all sets and picked orbits cleared, the small
  // set computed, and with WithLargeSet the large set too.
  void ChangeAngle(double Value, bool WithLargeSet);
  void BeginPick(bool& Mode, const QString& Hint);
  // Disarms Mode; the hint and the cross cursor stay while another mode is armed.
  void EndPick(bool& Mode);
  // The window's last worker is gone, or the modal dialog that held a pending close back: a
  // close refused while workers were alive goes on now, unless a modal dialog is open.
  void ResumePendingClose();
  // Text in the status bar's single message for a few seconds, unless a pick mode's hint holds
  // the bar (the hint stays, the message is dropped).
  void ShowTimedMessage(const QString& Text) override;
  // A command of the user other than closing: a pending close is given up.
  void EndPendingClose();
  QAction* MakeAction(const char* Name, const QString& Category, const QString& Caption) override;
  // What the window's families ask of it (WindowServices.h).
  QMainWindow& Window() override { return *this; }
  void RunCommand(const std::function<void()>& Command) override;
  TJobBoard& Board() override { return FJobBoard; }
  TVisualizationControl2D& Plot() override { return *VisualizationControl2D1; }
  TStatusBar& Status() override { return *StatusBar1; }
  TScene CurrentScene() const override { return CurrentSession(); }
  void OpenScene(const TScene& Scene, const QString& StepName) override;

  TfrmAngle* FAngleWindow = nullptr;
  TParameterChartWindow* FChartWindow = nullptr;  // its own window, a child of this one
  bool FPaintPending = false;
  bool FResizePending = false;
  bool FWatchdogBoxOpen = false;
  // A close was refused while workers were alive: close as soon as they are gone, unless the
  // user gives another command first.
  bool FClosePending = false;
  QString FTimedMessage;      // the status bar's timed message, while it is shown
  QTimer FTimedMessageTimer;  // ends the timed message
};
