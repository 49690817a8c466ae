// TIndicatorOverlays: the window's chaos indicators. Format → Colour orbits by colours the grid's
// orbits by an indicator of their starts; Analysis → Indicator map draws the view's field of an
// indicator in place of the orbits, computed coarse to fine and again for each view, size and
// angle; Image → Export field writes the complete map as a .npy or .npz file. Each is computed
// on a worker of the window's board (latest request wins).
#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "AnalysisWorker.h"
#include "ColorModels.h"
#include "ColourMaps.h"
#include "Indicators.h"
#include "KvStruct.h"
#include "Scene.h"

class QAction;
class QMenu;
class IWindowServices;
struct TSceneFrame;

// What an indicator map is of.
struct TFieldKey {
  Analysis::EIndicator Indicator = Analysis::EIndicator::Fli;
  int Steps = 1000;
  double Angle = 0;
  std::array<TKvR, 4> View{};
  int Width = 0, Height = 0;
  bool operator==(const TFieldKey&) const = default;
};

// The indicators' state, as the window paints from it.
struct TIndicatorState {
  // ---- Format → Colour orbits by ----------------------------------------------------------
  std::optional<Analysis::EIndicator> ColourBy;  // none: random colours
  int ColourBySteps = 0;                         // the steps of its indicator; 0: the orbit length
  TAnalysisWorker ColourWorker;
  // The colours of the grid's orbits, for the angle and steps they were computed for.
  std::vector<TColor> Colours;
  ColourMaps::TColourScale ColourScale;
  double ColoursAngle = 0;
  int ColoursSteps = 0;
  bool HaveColours = false;

  // ---- Analysis → Indicator map -----------------------------------------------------------
  bool FieldOn = false;
  TFieldKey FieldRequested;  // of the latest request
  TAnalysisWorker FieldWorker;
  // The latest pass received: its field, its stride, its picture and scale, and what it is of.
  Analysis::TField Field;
  int FieldStride = 0;  // 0: none yet
  bool FieldComplete = false;
  // The latest request was aborted: it is asked again only for another view, angle or size, or
  // by the menu, not when the same view settles once more.
  bool FieldStopped = false;
  TFieldKey FieldShown;
  QImage FieldImage;
  ColourMaps::TColourScale FieldScale;
  std::vector<int> FieldPasses;  // the strides of the request's passes as they arrived
};

// What the indicators read of the window and ask of it.
struct TIndicatorOverlaysSource {
  // The orbit length of the grid's orbits drawn as they are computed (the deep picture), none
  // while the picture is stored: only a streamed picture can be coloured by an indicator.
  std::function<std::optional<int>()> StreamedLength;
  // Colour orbits by has changed: the picture turns streamed, or stored again.
  std::function<void()> ColourByChanged;
  // The folder of the files last chosen, shared with the window's other files.
  std::function<QString()> Folder;
  std::function<void(const QString& Folder)> SetFolder;
};

class TIndicatorOverlays : public QObject {
 public:
  TIndicatorOverlays(IWindowServices& Window, TIndicatorOverlaysSource Source);
  // Stops and joins the workers.
  ~TIndicatorOverlays() override;

  // The commands: Colour orbits by's on a submenu of Format, Indicator map on Analysis, Export
  // field on Image after After.
  void CreateActions(QMenu* Image, QAction* After, QMenu* Format, QMenu* Analysis);

  // Format → Colour orbits by: none for random colours. The orbits are then drawn from the
  // streamed picture with the colours of their starts' indicator over the orbit length.
  void SetColourBy(std::optional<Analysis::EIndicator> Indicator);
  const std::optional<Analysis::EIndicator>& ColourBy() const { return FState.ColourBy; }
  // The steps of the colour-by indicator (0: the orbit length), its colours computed anew.
  void SetColourBySteps(int Steps);
  // The colours of the grid's orbits for the streamed picture (of the current angle), asked of
  // the worker unless held.
  void RequestColours();
  // The colours of the grid's orbits of a streamed picture at Angle, when computed for it.
  const std::vector<TColor>* Colours(double Angle) const;

  // Analysis → Indicator map: the view's field of Indicator over Steps steps, computed coarse
  // to fine for the current view, size and angle, drawn in place of the orbits.
  void StartIndicatorMap(Analysis::EIndicator Indicator, int Steps);
  void StopIndicatorMap();
  // The scene's indicator map and colour-by.
  void AddToScene(TScene& Scene) const;

  // The layers of the plot's frame: the field and the colour bar.
  void AddToFrame(TSceneFrame& Frame) const;
  // After a move, or a new angle: the map follows the view and the angle.
  void ViewSettled() { RequestField(); }
  void AngleChanged() { RequestField(); }
  // Abort: the running computations stop; a stopped map is asked again by the next move.
  void Abort();

  void aIndicatorMapExecute();
  void aExportFieldExecute();

 private:
  friend class TMainWindowProbe;

  void RequestField();
  void FieldPassArrived(const TFieldKey& Key, int Stride, bool Complete, Analysis::TField Field);
  // The commands follow the state (only a complete map can be exported); the plot is redrawn.
  void Changed();

  IWindowServices& FWindow;
  TIndicatorOverlaysSource FSource;
  TIndicatorState FState;
  QAction* aIndicatorMap = nullptr;
  QAction* aExportField = nullptr;
  QList<QAction*> aColourBy;  // Random, then each indicator (data: its number, −1 for Random)
};
