// The main picture: what the window shows and `quadrelle render` writes, described once. The
// jobs of the plot in their order, the names of the two computations and their orbit lengths.
#pragma once

#include <QString>

#include "OrbitGen.h"

namespace MainPicture {

// The plot's jobs, in the order they are drawn: the axes, the detailed set, the picked orbits.
inline const QString AxesJob = QStringLiteral("Coordinate axes");
inline const QString HenonJob = QStringLiteral("henon");
inline const QString OrbitJob = QStringLiteral("orbit");

// The two computations of the grid: the quick set shown while the view moves or before the
// detailed one exists, and the detailed set.
inline const QString SmallSet = QString::fromUtf16(kSmallSetName);
inline const QString LargeSet = QString::fromUtf16(kLargeSetName);
inline constexpr int LowResLength = 100;
inline constexpr int DefaultHighResLength = 2000;

}  // namespace MainPicture
