/*
 * Computes what a scene shows and paints it into one image. ComputeScene fills a TSceneResults,
 * SceneFrame wraps those results in a TSceneFrame of borrowed pointers, and DrawScene hands that
 * frame to the plot painter, which calls PaintSceneJob back for its jobs. The results must
 * therefore outlive the frame and the painting. The refusal functions look only at sizes and
 * lengths, so they can run before ComputeScene allocates anything. A raised stop flag ends
 * ComputeScene early with partly filled results.
 */
#include "SceneRender.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

#include "ColourBar.h"
#include "DeepPicture.h"
#include "DrawJobs.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "PeriodicOverlay.h"
#include "PlotItems.h"
#include "PlotPainter.h"
#include "SceneLayers.h"
#include "SceneLimits.h"
#include "Workers.h"

bool PaintSceneJob(const TSceneFrame& Scene, const QString& JobName, QImage& Frame,
                   const TPlotMap& Map) {
  const TSceneFrame& s = Scene;
  if (JobName == MainPicture::AxesJob) {
    // The map lies under the axes.
    if (s.Field) PaintFieldLayer(Frame, Map, *s.Field, s.FieldView);
    // False although the map was painted: the plot still has to draw its axes, and they land on
    // top of the map.
    return false;
  }
  if (JobName == MainPicture::HenonJob) {
    // Returning true without painting keeps the plot from drawing orbits over the indicator map,
    // which the axes job lays down.
    if (s.Field) return true;  // the map in place of the orbits
    if (!s.Detailed) return false;
    ComposeDeepPart(*s.Detailed, Frame, s.DetailedColours);
    return true;
  }
  if (JobName == MainPicture::PeriodicJob) {
    if (s.SymmetryCurves) PeriodicOverlay::PaintParabola(Frame, Map);
    if (s.ManifoldImage)
      PaintImageLayer(Frame, Map, *s.ManifoldImage, s.ManifoldImageView);
    else if (s.Manifolds)
      PaintManifoldLayer(Frame, Map, *s.Manifolds, s.Unstable, s.Stable);
    QRect bar;
    // The bar's place is worked out before the orbits because PaintOrbits takes it; without a bar
    // it gets a null rectangle. The bar itself is painted last, so it covers whatever lies
    // beneath.
    if (s.ColourBar) bar = LegendRect(Frame, *s.ColourBar);
    if (s.Periodic) PeriodicOverlay::PaintOrbits(Frame, Map, *s.Periodic, s.SelectedPeriodic, bar);
    if (s.ColourBar) PaintLegend(Frame, *s.ColourBar);
    return true;
  }
  return false;
}

TDrawJob2D SymmetryLineJob(double Alpha) {
  TDrawJob2D job = DefaultDrawJob2D();
  job.Name = SymmetryLineJobName;
  job.Kind = diLine;
  // The angle is widened before it is halved, so the slope has TKvR's precision. For Alpha = pi/2
  // the slope is tan(pi/4) = 1 and the line runs from (-100, -100) to (100, 100).
  const TKvR t = std::tan(static_cast<TKvR>(Alpha) / 2);
  job.P1 = RealVector2(-100, -100 * t);
  job.P2 = RealVector2(100, 100 * t);
  return job;
}

Analysis::TFieldRequest SceneFieldRequest(const TScene& Scene, int Threads) {
  const TScene& s = Scene;
  Analysis::TFieldRequest request;
  // IndicatorMap is read without a test, so the scene must have one; ComputeScene calls this only
  // in that case.
  request.Indicator = s.IndicatorMap->Indicator;
  request.Steps = s.IndicatorMap->Steps;
  request.Alpha = s.Angle;
  request.Width = s.PlotWidth;
  request.Height = s.PlotHeight;
  request.XMin = s.View[0];
  request.XMax = s.View[1];
  request.YMin = s.View[2];
  request.YMax = s.View[3];
  // More threads than cores would only share them.
  request.Threads = std::clamp(Threads > 0 ? Threads : CoreCount(), 1, CoreCount());
  return request;
}

TDeepParams SceneDeepParams(const TScene& Scene) {
  const TScene& s = Scene;
  TDeepParams params;
  params.Angle = s.Angle;
  params.Length = s.DetailedLength();
  params.Seed = s.Seed;
  params.View = s.View;
  params.Width = s.PlotWidth;
  params.Height = s.PlotHeight;
  params.Shading = s.DensityShading;
  // The view is ordered xmin, xmax, ymin, ymax, so the clip's corners are (xmin, ymax) and (xmax,
  // ymin); for a view of 0..2 by -1..1 they are (0, 1) and (2, -1).
  if (s.Deep && s.Deep->Clipped)
    params.Clip = TDeepClip{{double(s.View[0]), double(s.View[3])},
                            {double(s.View[1]), double(s.View[2])}};
  return params;
}

QString SceneWorkRefusal(const TScene& Scene) {
  const TScene& s = Scene;
  using namespace SceneLimits;
  if (s.PlotWidth < 1 || s.PlotHeight < 1)
    return QStringLiteral("the picture %1x%2 has no pixels").arg(s.PlotWidth).arg(s.PlotHeight);
  // The product is taken in 64 bits: 65536 x 65536 pixels would already wrap to 0 in 32. At four
  // bytes a pixel, 1920x1080 needs 8,294,400 bytes.
  const std::uint64_t pixels = std::uint64_t(s.PlotWidth) * std::uint64_t(s.PlotHeight);
  if (pixels * 4 > MaxPictureBytes)
    return QStringLiteral("the picture %1x%2 is above the limit of %3 MiB of 32-bit pixels")
        .arg(s.PlotWidth)
        .arg(s.PlotHeight)
        .arg(MaxPictureBytes >> 20);
  return PickedOrbitsRefusal(Scene);
}

QString PickedOrbitsRefusal(const TScene& Scene) {
  using namespace SceneLimits;
  std::int64_t picked = 0;
  // A negative length counts as no points, so it cannot lower the sum and hide a long orbit
  // elsewhere in the list.
  for (const TSceneOrbit& orbit : Scene.Orbits) picked += std::max(orbit.Length, 0);
  if (picked > MaxPickedPoints)
    return QStringLiteral(
               "the picked orbits hold %1 points (%2 MB), above the limit of %3 points (%4 MB)")
        .arg(picked)
        .arg(picked * PickedPointBytes / 1000000)
        .arg(MaxPickedPoints)
        .arg(MaxPickedPoints * PickedPointBytes / 1000000);
  return QString();
}

static_assert(SceneLimits::MaxThreadBufferBytes == MaxDeepThreadBufferBytes,
              "the render caps its threads by the limit's budget");

int DetailedThreads(int Requested, int Width, int Height, bool Shading) {
  return DeepThreads(Requested, Width, Height, Shading);
}

namespace {

bool Stopped(const TSceneRunOptions& Options) {
  // Without a flag the work cannot be stopped. Relaxed order is enough because only the flag's own
  // value is used here.
  return Options.Stop && Options.Stop->load(std::memory_order_relaxed);
}

}  // namespace

TSceneStatus ComputeScene(const TScene& Scene, TSceneResults& Results,
                          const TSceneRunOptions& Options) {
  const TScene& s = Scene;
  TSceneResults& r = Results;
  // Results of an earlier run are dropped first, so a stopped or failed run does not mix old
  // layers with new ones.
  r = TSceneResults{};
  // Picked orbits step at the process-wide angle.
  if (Options.OwnAngle && !s.Orbits.empty())
    throw std::invalid_argument("a scene with picked orbits is computed at the program's angle");
  // Has to come before the picked orbits are stepped, since PickedOrbitsSet is given no angle. The
  // periodic orbits and the manifolds take theirs from map instead.
  if (!Options.OwnAngle) SetAngle(s.Angle);
  const Analysis::TMap map(s.Angle);

  if (s.IndicatorMap) {
    const Analysis::TFieldRequest request = SceneFieldRequest(s, Options.Threads);
    Analysis::TField field;
    if (!Analysis::ComputeField(request, field, Options.Stop, {}, Options.FieldProgress))
      return TSceneStatus::Stopped;
    // The scale comes first, since the image is coloured by it; the field is moved into the
    // results last because both steps read it.
    r.FieldScale = FieldScale(request.Indicator, request.Steps, field);
    r.FieldImage = FieldImage(field, r.FieldScale);
    if (r.FieldImage.isNull()) throw std::bad_alloc();
    r.Field = std::move(field);
  } else {
    TDeepParams params = SceneDeepParams(s);
    params.Shard = Options.Shard;
    params.Shards = Options.Shards;
    TDeepRunOptions run;
    run.Threads = DetailedThreads(Options.Threads, params.Width, params.Height, params.Shading);
    run.Stop = Options.Stop;
    run.Progress = Options.Progress;
    run.OwnAngle = Options.OwnAngle;
    r.Detailed.emplace();
    if (RenderDeep(params, run, *r.Detailed) == TDeepStatus::Stopped) return TSceneStatus::Stopped;
    // A part of a split render ends here: its colours, picked orbits and overlays are left empty.
    if (Options.Shards > 1) return TSceneStatus::Done;
    // An indicator's colours take precedence over fading; with neither, DetailedColours stays
    // empty and the part's own colours are used.
    if (s.ColourBy) {
      std::optional<TIndicatorColours> colouring =
          GridIndicatorColours(*s.ColourBy, s.Angle, ColourBySteps(s), Options.Threads,
                               Options.Stop);
      if (!colouring) return TSceneStatus::Stopped;
      r.DetailedColours = std::move(colouring->Colours);
      r.ColourByScale = colouring->Scale;
      r.ColouredBy = true;
    } else if (s.Fades > 0) {
      r.DetailedColours = FadedGridColours(s.Seed, s.Fades);
    }
  }

  std::optional<TKvSet> picked = PickedOrbitsSet(s.Orbits, Options.Stop);
  if (!picked || Stopped(Options)) return TSceneStatus::Stopped;
  r.Picked = std::move(*picked);

  if (s.Periodic) {
    std::optional<std::vector<Analysis::TPeriodicOrbit>> found =
        SearchPeriodicOrbits(map, *s.Periodic, Options.Threads, Options.Stop);
    if (!found) return TSceneStatus::Stopped;
    r.Periodic = std::move(*found);
  }
  // These are appended after the search result has been assigned, which would otherwise overwrite
  // them. A start from which no orbit is found is skipped without an error.
  for (const TSceneNewtonOrbit& near : s.NewtonOrbits) {
    const Analysis::TNewtonResult found =
        Analysis::FindOrbitNear(map, {near.X, near.Y}, near.Period);
    if (found.Ok) r.Periodic.push_back(found.Orbit);
  }
  if (Stopped(Options)) return TSceneStatus::Stopped;

  if (s.Manifolds) {
    std::optional<Analysis::TManifoldResult> grown =
        GrowSceneManifolds(map, *s.Manifolds, ManifoldGap(*s.Manifolds, s.View, s.PlotWidth,
                                                          SceneLimits::MaxManifoldPoints),
                           SceneLimits::MaxManifoldPoints, Options.Threads, Options.Stop);
    if (!grown) return TSceneStatus::Stopped;
    r.Manifolds = std::move(*grown);
  }
  return TSceneStatus::Done;
}

TSceneFrame SceneFrame(const TScene& Scene, const TSceneResults& Results) {
  const TScene& s = Scene;
  const TSceneResults& r = Results;
  TSceneFrame frame;
  if (r.Field) {
    frame.Field = &r.FieldImage;
    frame.FieldView = s.View;
    frame.ColourBar = &r.FieldScale;
  }
  if (r.Detailed) {
    frame.Detailed = &*r.Detailed;
    if (!r.DetailedColours.empty()) frame.DetailedColours = &r.DetailedColours;
    if (r.ColouredBy) frame.ColourBar = &r.ColourByScale;
  }
  frame.Picked = &r.Picked;
  frame.SymmetryCurves = s.SymmetryCurves;
  if (r.Manifolds && r.Manifolds->Ok) frame.Manifolds = &*r.Manifolds;
  frame.Unstable = QColor(QRgb(s.UnstableRgb));
  frame.Stable = QColor(QRgb(s.StableRgb));
  frame.Periodic = &r.Periodic;
  return frame;
}

QImage DrawScene(const TScene& Scene, const TSceneResults& Results, bool Axes,
                 const std::atomic<bool>* Stop) {
  const TScene& s = Scene;
  QImage picture(s.PlotWidth, s.PlotHeight, QImage::Format_RGB32);
  if (picture.isNull()) return picture;
  const TSceneFrame frame = SceneFrame(s, Results);
  TPlotItems items;
  items.XAxis = DefaultAxisStyle2D();
  items.YAxis = DefaultAxisStyle2D();
  items.FramedAxes = s.FramedAxes;
  items.Stop = Stop;
  items.DrawJobs = MainPicture::Jobs(Axes);
  if (s.SymmetryLine) items.DrawJobs.push_back(SymmetryLineJob(s.Angle));
  TKvSet* picked = const_cast<TKvSet*>(&Results.Picked);  // the painter only reads it
  items.OnPointSetRequest = [picked](const QString& name, PKvSet& set) {
    if (MainPicture::SetOfJob(name) == MainPicture::TPictureSet::Orbits) set = picked;
  };
  // The frame is captured by reference, so it must live until Paint returns.
  items.OnPaintJob = [&frame](const QString& name, QImage& image, const TPlotMap& map) {
    return PaintSceneJob(frame, name, image, map);
  };
  const TPlotMap map(MakeViewState2D(s.View[0], s.View[1], s.View[2], s.View[3]), s.PlotWidth,
                     s.PlotHeight);
  TPlotPainter painter;
  painter.Paint(picture, map, items);
  painter.Release();
  // What reaches a file is opaque. A stopped drawing is not used: its rows are left as they are.
  const int width = picture.width(), height = picture.height();
  for (int row = 0; row < height; ++row) {
    if (row % 256 == 0 && Stop && Stop->load()) break;
    auto* line = reinterpret_cast<std::uint32_t*>(picture.scanLine(row));
    // Only the top byte is set: 0x00123456 becomes 0xFF123456.
    for (int col = 0; col < width; ++col) line[col] |= 0xFF000000u;
  }
  return picture;
}
