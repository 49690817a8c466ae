/*
 * Finds an orbit, grows the manifold branches from it and streams their points to standard output
 * as CSV. RunManifold first settles the map and orbit, then the request with its point budget, and
 * prints only after the growth has succeeded. Rows gather in a buffer written out in pieces, so a
 * stop during printing can leave a partial table, unlike one during growth.
 */
#include "ManifoldCommand.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "HenonMap.h"
#include "ManifoldChoice.h"
#include "Manifolds.h"
#include "PeriodicOrbits.h"
#include "RenderCommand.h"
#include "SceneLayers.h"
#include "SceneLimits.h"

namespace {

constexpr int kRefused = 2;

// Returns the status so that a caller can report and leave in one statement.
int Refuse(const std::string& message) {
  std::fprintf(stderr, "quadrelle: %s\n", message.c_str());
  return kRefused;
}

}  // namespace

int RunManifold(const TProgramOptions& Options, double MaxPoints) {
  const std::atomic<bool>& stop = CatchStopSignals();
  const Analysis::TMap map(Options.AngleFrom.value_or(GetAngle()));
  Analysis::TPeriodicOrbit orbit;
  std::string why;
  if (!ChooseManifoldOrbit(map, Options.AtH, Options.Point[0], Options.Point[1], Options.Period,
                           orbit, why))
    return Refuse(why);

  Analysis::TManifoldRequest request;
  request.Params.ArcLength = Options.Arc;
  request.Unstable = Options.UnstableBranches;
  request.Stable = Options.StableBranches;
  request.Threads = Options.Threads;
  // All branches together hold MaxPoints points at most, as the window's: each branch stops
  // growing at its share (truncated: shorter than the arc asked for).
  const int kinds = (request.Unstable ? 1 : 0) + (request.Stable ? 1 : 0);
  // Each orbit point has two sides for each kind asked for: period 3 with both kinds makes 2 * 3 *
  // 2 = 12 branches to share the limit.
  request.Params.MaxPoints = ManifoldBranchShare(2 * orbit.Period * kinds, MaxPoints);
  const Analysis::TManifoldResult result = Analysis::GrowManifolds(map, orbit, request, &stop);
  // Tested before Ok, so a stopped run is reported as stopped and not as refused.
  if (result.Cancelled || stop.load()) {
    std::fprintf(stderr, "quadrelle: stopped; nothing was printed\n");
    return StoppedStatus;
  }
  if (!result.Ok) return Refuse(result.Reason);

  std::string out = "branch,index,x,y\n";
  // The longest row, with a ten-digit orbit point, a twenty-digit index and two 24-character
  // numbers, stays under 100 characters.
  char row[160];
  bool truncated = false;
  for (const Analysis::TManifoldBranch& branch : result.Branches) {
    truncated = truncated || branch.Truncated;
    std::string name = Analysis::ManifoldKindName(branch.Kind);
    name += branch.Side > 0 ? '+' : '-';
    if (orbit.Period > 1) name += "/" + std::to_string(branch.OrbitPoint);
    for (std::size_t k = 0; k < branch.Points.size(); ++k) {
      const Analysis::TCurvePoint& p = branch.Points[k];
      // Written out by hand because printf may spell a NaN differently from one platform to
      // another.
      if (std::isnan(p.X) || std::isnan(p.Y))
        std::snprintf(row, sizeof row, "%s,%zu,nan,nan\n", name.c_str(), k);
      else
        std::snprintf(row, sizeof row, "%s,%zu,%.17g,%.17g\n", name.c_str(), k, p.X, p.Y);
      out += row;
      // Beyond 1 MiB the buffer is written and emptied, which bounds its memory; the stop flag is
      // looked at only here, and a stop drops the rows still in the buffer.
      if (out.size() > (1u << 20)) {
        if (stop.load()) {
          std::fflush(stdout);
          std::fprintf(stderr, "quadrelle: stopped; the rows are cut short\n");
          return StoppedStatus;
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
      }
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (truncated)
    std::fprintf(stderr,
                 "quadrelle: the branches stopped at their share of the limit of %.0f points; "
                 "some are shorter than the arc asked for\n",
                 MaxPoints);
  // The stream's error flag is sticky, so a failed fwrite from any earlier piece also gives status
  // 1.
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
