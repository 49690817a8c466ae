// The main picture: what the window shows and `quadrelle render` writes, described once. The
// jobs of the plot in their order and the sets they draw, the default view and its fit to a
// picture's shape, the names of the two computations and their orbit lengths (their limits are
// in SceneLimits.h).
#pragma once

#include <QSize>
#include <QString>
#include <array>
#include <cstdint>

#include "DrawJobs.h"
#include "KvStruct.h"
#include "OrbitGen.h"
#include "SceneLimits.h"

namespace MainPicture {

// The plot's jobs, in the order they are drawn: the axes, the detailed set, the picked orbits,
// the periodic orbits' overlay.
inline const QString AxesJob = QStringLiteral("Coordinate axes");
inline const QString HenonJob = QStringLiteral("henon");
inline const QString OrbitJob = QStringLiteral("orbit");
// Drawn by its owner (the plot's paint-job hook, PeriodicOverlay): a job of no kind, which the
// painter itself leaves out.
inline const QString PeriodicJob = QStringLiteral("periodic orbits");

// The jobs the picture starts with, in the order they are drawn, the axes left out when Axes
// is false. They carry their name and kind only; every other field is zero, since these kinds
// take nothing from them.
inline TDrawJobs2D Jobs(bool Axes) {
  auto bare = [](const QString& name, TDrawItemKind kind) {
    TDrawJob2D job{};
    job.Name = name;
    job.Kind = kind;
    return job;
  };
  TDrawJobs2D jobs;
  if (Axes) jobs.push_back(bare(AxesJob, diAxes));
  jobs.push_back(bare(HenonJob, diColoredPointSet));
  jobs.push_back(bare(OrbitJob, diColoredPointSet));
  jobs.push_back(bare(PeriodicJob, diNone));
  return jobs;
}

// The set that answers the plot's request for a job's points.
enum class TPictureSet {
  None,      // not a set of the picture: the request stays unanswered
  Detailed,  // "henon": the grid's set (the quick one while the detailed one is not there)
  Orbits,    // "orbit": the orbits the user picked
};

// Names are compared exactly, case and all.
inline TPictureSet SetOfJob(const QString& SetName) {
  if (SetName == HenonJob) return TPictureSet::Detailed;
  if (SetName == OrbitJob) return TPictureSet::Orbits;
  return TPictureSet::None;
}

// A view of the plane: XMIN, XMAX, YMIN, YMAX.
using TView = std::array<TKvR, 4>;

// The view the window opens with and returns to (View → Default view), before its fit.
inline constexpr TView DefaultView{-1.5L, 1.5L, -1.5L, 1.5L};

// View fitted to a picture of Size pixels: the x range kept, the y range centred where it was
// and as high as the picture's shape asks for. The arithmetic of the plot control's
// FitAspect(false), so a view fitted here and one fitted by the control are the same numbers.
inline TView FitView(const TView& View, QSize Size) {
  const TKvR ratio = static_cast<TKvR>(Size.width()) / static_cast<TKvR>(Size.height());
  const TKvR sum = View[2] + View[3];
  const TKvR height = (View[1] - View[0]) / ratio;
  return {View[0], View[1], (sum - height) * 0.5L, (sum + height) * 0.5L};
}

// The two computations of the grid: the quick set shown while the view moves or before the
// detailed one exists, and the detailed set.
inline const QString SmallSet = QString::fromUtf16(kSmallSetName);
inline const QString LargeSet = QString::fromUtf16(kLargeSetName);
inline constexpr int LowResLength = 100;
inline constexpr int DefaultHighResLength = 2000;

}  // namespace MainPicture
