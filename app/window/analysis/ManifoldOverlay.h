// TManifoldOverlay: the window's manifolds, Analysis → Manifolds and the curves' colours. The
// stable and unstable curves of H (or of a hyperbolic periodic orbit) are grown on a worker of
// the window's board, kept in world coordinates and drawn over the picture at every zoom, grown
// again finer when a zoom spreads their points, and again for each angle (latest request wins).
#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "AnalysisWorker.h"
#include "ColorModels.h"
#include "KvStruct.h"
#include "ManifoldCurves.h"
#include "Manifolds.h"
#include "PeriodicOrbits.h"
#include "Scene.h"

class QAction;
class QMenu;
class IWindowServices;
class TPlotMap;
class TTessvoldColorDialog;
struct TSceneFrame;

// What manifolds are of.
struct TManifoldKey {
  // The orbit whose manifolds grow: H, or a hyperbolic periodic orbit through this start.
  bool OfH = true;
  double StartX = 0, StartY = 0;
  int Period = 1;
  double Arc = 20;
  bool Unstable = true, Stable = true;
  double MaxGap = 1e-3;
  double Angle = 0;
  bool operator==(const TManifoldKey&) const = default;
};

// The manifolds' state, as the window paints from it.
struct TManifoldState {
  bool ManifoldsOn = false;
  TManifoldKey ManifoldsRequested;
  TAnalysisWorker ManifoldWorker;
  // Of ManifoldsShown; shared with the worker that draws their picture.
  std::shared_ptr<const Analysis::TManifoldResult> Manifolds =
      std::make_shared<const Analysis::TManifoldResult>();
  TManifoldKey ManifoldsShown;
  bool HaveManifolds = false;
  std::uint64_t ManifoldsGeneration = 0;  // counts the results Manifolds has held
  // The manifolds' picture for the plot's frame, drawn on a worker of its own for each view,
  // size and colours (latest request wins); the frame lays the latest one over itself,
  // stretched while the view it is of is not the frame's.
  struct TManifoldImageKey {
    std::uint64_t Of = 0;  // the ManifoldsGeneration drawn
    std::array<TKvR, 4> View{};
    int Width = 0, Height = 0;
    double PixelRatio = 1;
    QRgb Unstable = 0, Stable = 0;
    bool operator==(const TManifoldImageKey&) const = default;
  };
  TAnalysisWorker ManifoldImageWorker;
  TManifoldImageKey ManifoldImageRequested;
  TManifoldImageKey ManifoldImageShown;
  QImage ManifoldImage;  // of ManifoldImageShown; null: none
  // The points of all branches together stay under this (tests make it small).
  double MaxManifoldPoints = 4e6;
  QColor UnstableColour = UnstableCurveColour;
  QColor StableColour = StableCurveColour;
};

// What the manifolds read of the window.
struct TManifoldOverlaySource {
  // The orbit selected in the periodic orbits' table, if any.
  std::function<std::optional<Analysis::TPeriodicOrbit>()> SelectedOrbit;
  // The window's colour dialog, for the curves' colours.
  std::function<TTessvoldColorDialog&()> ColourDialog;
};

class TManifoldOverlay : public QObject {
 public:
  TManifoldOverlay(IWindowServices& Window, TManifoldOverlaySource Source);
  // Stops and joins the workers.
  ~TManifoldOverlay() override;

  // The commands, on Analysis.
  void CreateActions(QMenu* Analysis);

  // Analysis → Manifolds of H: each branch Arc long, of the kinds asked for. Raises when H is
  // not hyperbolic.
  void ShowManifoldsOfH(double Arc, bool Unstable, bool Stable);
  // The same for the hyperbolic orbit of period Period through (X, Y) (found again by Newton's
  // method at each angle).
  void ShowManifoldsOfOrbit(double X, double Y, int Period, double Arc, bool Unstable, bool Stable);
  void ClearManifolds();
  // The colour dialog for the unstable (or stable) curves.
  void ChooseManifoldColour(bool Unstable);
  // The scene's manifolds and colours; the colours of Scene taken.
  void AddToScene(TScene& Scene) const;
  void SetColours(const TScene& Scene);

  // The manifolds' layer of the plot's frame, drawn at the frame's own view and size.
  void AddToFrame(TSceneFrame& Frame) const;
  // The manifolds' picture to lay over the plot's frame of Map (View: the view it is of), or
  // none yet; one for Map is asked of the worker when the latest is of another.
  const QImage* ImageFor(const TPlotMap& Map, std::array<TKvR, 4>& View);
  // After a move, or a new angle: the manifolds follow the view's gap and the angle.
  void ViewSettled();
  void AngleChanged();
  // Abort: the growing stops; the next angle or move asks again.
  void Abort();

  void aManifoldsExecute();

 private:
  friend class TMainWindowProbe;

  void StartManifolds(const TManifoldKey& Key);
  void RequestManifolds(TManifoldKey Key);

  IWindowServices& FWindow;
  TManifoldOverlaySource FSource;
  TManifoldState FState;
  QAction* aManifolds = nullptr;
  QAction* aUnstableColour = nullptr;
  QAction* aStableColour = nullptr;
};
