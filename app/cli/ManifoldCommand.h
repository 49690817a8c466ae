// The manifold sub-command: the unstable and stable manifolds of H, or of the hyperbolic
// periodic orbit near a given point, printed as CSV on standard output. Needs no application
// object.
#pragma once

#include "ProgramOptions.h"
#include "SceneLimits.h"

// Prints the branches as the rows "branch,index,x,y" under that header: branch unstable+,
// unstable-, stable+ or stable- (+ along the unstable or stable eigenvector, − against it), with
// "/k" for the orbit's point k when the period is above 1; index the point's index in its
// branch; x and y to 17 significant digits, both "nan" on the row that separates two pieces of a
// branch. The exit status: 0 when printed, 2 (one line on standard error) when the orbit is not
// found or not hyperbolic, StoppedStatus when stopped by SIGINT or SIGTERM. All branches
// together hold at most about MaxPoints points: each stops at its share, and one line on
// standard error says that some were cut short.
int RunManifold(const TProgramOptions& Options,
                double MaxPoints = SceneLimits::MaxManifoldPoints);
