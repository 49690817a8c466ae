#include "ManifoldCommand.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "HenonMap.h"
#include "Manifolds.h"
#include "PeriodicOrbits.h"
#include "RenderCommand.h"

namespace {

constexpr int kRefused = 2;

int Refuse(const std::string& message) {
  std::fprintf(stderr, "quadrelle: %s\n", message.c_str());
  return kRefused;
}

std::string PointText(double x, double y) {
  char text[80];
  std::snprintf(text, sizeof text, "(%.9g, %.9g)", x, y);
  return text;
}

// H as an orbit, or the orbit near the options' point; false with the refusal in Why.
bool ChooseOrbit(const Analysis::TMap& map, const TProgramOptions& options,
                 Analysis::TPeriodicOrbit& orbit, std::string& why) {
  if (options.AtH) {
    for (const Analysis::TPeriodicOrbit& fixed : Analysis::FixedPoints(map))
      if (fixed.Points[0].X != 0 || fixed.Points[0].Y != 0) orbit = fixed;
    if (orbit.Points.empty()) {
      why = "H is not a point apart from O at this angle";
      return false;
    }
    if (orbit.Kind != Analysis::EOrbitKind::Hyperbolic) {
      why =
          std::string("H is ") + Analysis::KindName(orbit.Kind) + ", not hyperbolic, at this angle";
      return false;
    }
    return true;
  }
  const Analysis::TNewtonResult found =
      Analysis::FindOrbitNear(map, {options.Point[0], options.Point[1]}, options.Period);
  const std::string where = PointText(options.Point[0], options.Point[1]);
  if (!found.Ok) {
    why = "no orbit of period " + std::to_string(options.Period) + " found near " + where + ": " +
          found.Reason;
    return false;
  }
  orbit = found.Orbit;
  if (orbit.Kind != Analysis::EOrbitKind::Hyperbolic) {
    why = "the orbit of period " + std::to_string(orbit.Period) + " near " + where + " is " +
          Analysis::KindName(orbit.Kind) + ", not hyperbolic";
    return false;
  }
  return true;
}

}  // namespace

int RunManifold(const TProgramOptions& Options) {
  const std::atomic<bool>& stop = CatchStopSignals();
  const Analysis::TMap map(Options.AngleFrom.value_or(GetAngle()));
  Analysis::TPeriodicOrbit orbit;
  std::string why;
  if (!ChooseOrbit(map, Options, orbit, why)) return Refuse(why);

  Analysis::TManifoldRequest request;
  request.Params.ArcLength = Options.Arc;
  request.Unstable = Options.UnstableBranches;
  request.Stable = Options.StableBranches;
  request.Threads = Options.Threads;
  const Analysis::TManifoldResult result = Analysis::GrowManifolds(map, orbit, request, &stop);
  if (result.Cancelled || stop.load()) {
    std::fprintf(stderr, "quadrelle: stopped; nothing was printed\n");
    return StoppedStatus;
  }
  if (!result.Ok) return Refuse(result.Reason);

  std::string out = "branch,index,x,y\n";
  char row[160];
  for (const Analysis::TManifoldBranch& branch : result.Branches) {
    std::string name = Analysis::ManifoldKindName(branch.Kind);
    name += branch.Side > 0 ? '+' : '-';
    if (orbit.Period > 1) name += "/" + std::to_string(branch.OrbitPoint);
    for (std::size_t k = 0; k < branch.Points.size(); ++k) {
      const Analysis::TCurvePoint& p = branch.Points[k];
      if (std::isnan(p.X) || std::isnan(p.Y))
        std::snprintf(row, sizeof row, "%s,%zu,nan,nan\n", name.c_str(), k);
      else
        std::snprintf(row, sizeof row, "%s,%zu,%.17g,%.17g\n", name.c_str(), k, p.X, p.Y);
      out += row;
      if (out.size() > (1u << 20)) {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
      }
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
