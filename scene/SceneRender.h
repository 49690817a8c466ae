// The one picture path: what is computed for a scene (its results), and the one function that
// draws a scene's frame from them. The window's plot draws its frame through PaintSceneJob with
// the results it holds; `render` (and everything else without a window) computes the results
// with ComputeScene and draws them with DrawScene, which paints the same jobs in the same
// order through the same hook. So the window, Save, Export and `render` give the same pixels
// for the same scene.
//
// The layers, bottom to top: the background, the indicator map (in place of the orbits), the
// coordinate axes, the detailed picture, the picked orbits, then the overlays (the symmetry
// curves, the manifolds, the periodic orbits with their legend, the colour bar), then the line
// of symmetry.
#pragma once

#include <QColor>
#include <QImage>
#include <atomic>
#include <functional>
#include <optional>
#include <vector>

#include "ColourMaps.h"
#include "DeepPart.h"
#include "DeepRenderer.h"
#include "Indicators.h"
#include "KvStruct.h"
#include "Manifolds.h"
#include "PeriodicOrbits.h"
#include "PlotMap.h"
#include "Scene.h"

// What one frame is drawn from, borrowed from whoever holds the results (the window, or a
// TSceneResults). Null or empty parts are not drawn.
struct TSceneFrame {
  // The indicator map's picture (FieldImage) and the view it was computed for; drawn in place
  // of the orbits, under the axes.
  const QImage* Field = nullptr;
  std::array<TKvR, 4> FieldView{};
  // The streamed detailed picture and its orbits' colours (null: the part's own).
  const TDeepPart* Detailed = nullptr;
  const std::vector<TColor>* DetailedColours = nullptr;
  // The picked orbits' points (the "orbit" job's set).
  const TKvSet* Picked = nullptr;
  bool SymmetryCurves = false;
  // The manifolds: drawn for the frame's own view and size, unless their picture is prepared
  // (ManifoldImage, of the view ManifoldImageView, as ManifoldLayerImage draws it; laid over
  // the frame as it is).
  const Analysis::TManifoldResult* Manifolds = nullptr;
  const QImage* ManifoldImage = nullptr;
  std::array<TKvR, 4> ManifoldImageView{};
  QColor Unstable, Stable;
  const std::vector<Analysis::TPeriodicOrbit>* Periodic = nullptr;
  int SelectedPeriodic = -1;
  const ColourMaps::TColourScale* ColourBar = nullptr;
};

// The plot's hook for the scene's jobs: draws JobName's layer of Frame (Map: its view and size)
// and returns true when the job is drawn here, false when the plot draws it as usual (the axes
// are drawn by the plot, over the indicator map this hook lays under them).
bool PaintSceneJob(const TSceneFrame& Scene, const QString& JobName, QImage& Frame,
                   const TPlotMap& Map);

// The job of the line of symmetry at Alpha: the line through O at half the angle, far beyond
// any view of interest, appended to the plot's jobs while it is shown.
TDrawJob2D SymmetryLineJob(double Alpha);
inline const QString SymmetryLineJobName = QStringLiteral("LineOfSymmetry");

// What is computed for a scene.
struct TSceneResults {
  std::optional<TDeepPart> Detailed;  // none while an indicator map is shown
  std::vector<TColor> DetailedColours;  // the orbits' colours when not the part's own
  ColourMaps::TColourScale ColourByScale;  // of orbits coloured by an indicator
  bool ColouredBy = false;
  std::optional<Analysis::TField> Field;
  QImage FieldImage;
  ColourMaps::TColourScale FieldScale;
  TKvSet Picked;
  std::vector<Analysis::TPeriodicOrbit> Periodic;  // searched, then those found by Newton
  std::optional<Analysis::TManifoldResult> Manifolds;
};

struct TSceneRunOptions {
  int Threads = 0;  // 0: one per core
  const std::atomic<bool>* Stop = nullptr;
  // The progress of the detailed picture (see TDeepRunOptions::Progress).
  std::function<void(const TDeepProgress&)> Progress;
  // The rows done of the indicator map, from the computing threads (see ComputeField).
  std::function<void(long Done, long All)> FieldProgress;
  // The scene's angle is used without setting the process-wide one (frames of a sweep
  // computed at once); such a scene has no picked orbits.
  bool OwnAngle = false;
  // Parts of a split render: this part's orbits only (the detailed picture alone is computed).
  int Shard = 0, Shards = 1;
};

enum class TSceneStatus { Done, Stopped };

// Why Scene is not computed: the one line naming the limit of SceneLimits its work or memory
// would pass (the plot's pixels, the picked orbits' points), checked before anything is
// allocated; empty when it is within them.
QString SceneWorkRefusal(const TScene& Scene);
// Why the window cannot take Scene's picked orbits (their points above the limit of picked
// points); empty when it can. Part of SceneWorkRefusal.
QString PickedOrbitsRefusal(const TScene& Scene);

// The threads that draw a detailed picture of Width x Height (Shading: with a hit count): the
// Requested number (0: one per core), at most one per core (more only share the cores and
// each takes a picture's buffers) and at most as many as SceneLimits::MaxThreadBufferBytes
// holds buffers for; at least one.
int DetailedThreads(int Requested, int Width, int Height, bool Shading);

// Computes Scene's results: the detailed picture or the indicator map, the orbits' colours
// (faded, or by an indicator), the picked orbits, the periodic orbits (the search and those
// found by Newton's method), the manifolds at the gap the window settles on for the scene's
// view and size. Sets the process-wide angle to the scene's unless Options.OwnAngle. Raises
// std::bad_alloc when the memory cannot be had.
TSceneStatus ComputeScene(const TScene& Scene, TSceneResults& Results,
                          const TSceneRunOptions& Options);

// Draws Scene's frame from Results into Picture (Format_RGB32 of the scene's plot size; a null
// image when the memory cannot be had): every layer as the window's plot draws it, the axes
// when Axes. Once Stop turns true the drawing is cut short and the picture is not to be used.
QImage DrawScene(const TScene& Scene, const TSceneResults& Results, bool Axes,
                 const std::atomic<bool>* Stop = nullptr);

// The frame data of Results.
TSceneFrame SceneFrame(const TScene& Scene, const TSceneResults& Results);

// The detailed picture's parameters of Scene (the scene's angle, length, seed, view, size,
// shading and clipping).
TDeepParams SceneDeepParams(const TScene& Scene);

// The indicator map's request of Scene (which has one), on Threads threads (0: one per core).
Analysis::TFieldRequest SceneFieldRequest(const TScene& Scene, int Threads);
