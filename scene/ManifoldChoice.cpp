/*
 * Picks a periodic orbit, either H from the map's fixed points or one found by Newton's method,
 * and accepts it only if hyperbolic.
 */
#include "ManifoldChoice.h"

#include <cstdio>

namespace {

std::string PointText(double x, double y) {
  char text[80];
  std::snprintf(text, sizeof text, "(%.9g, %.9g)", x, y);
  return text;
}

}  // namespace

bool ChooseManifoldOrbit(const Analysis::TMap& Map, bool AtH, double X, double Y, int Period,
                         Analysis::TPeriodicOrbit& Orbit, std::string& Why) {
  // X, Y and Period play no part here. Orbit is expected to come in empty, since its empty Points
  // tell that no fixed point apart from the origin was found.
  if (AtH) {
    for (const Analysis::TPeriodicOrbit& fixed : Analysis::FixedPoints(Map))
      if (fixed.Points[0].X != 0 || fixed.Points[0].Y != 0) Orbit = fixed;
    if (Orbit.Points.empty()) {
      Why = "H is not a point apart from O at this angle";
      return false;
    }
    if (Orbit.Kind != Analysis::EOrbitKind::Hyperbolic) {
      Why =
          std::string("H is ") + Analysis::KindName(Orbit.Kind) + ", not hyperbolic, at this angle";
      return false;
    }
    return true;
  }
  const Analysis::TNewtonResult found = Analysis::FindOrbitNear(Map, {X, Y}, Period);
  const std::string where = PointText(X, Y);
  if (!found.Ok) {
    Why = "no orbit of period " + std::to_string(Period) + " found near " + where + ": " +
          found.Reason;
    return false;
  }
  Orbit = found.Orbit;
  // The orbit's own period is reported, not the requested one. Orbit stays filled on this refusal,
  // so callers must go by the result.
  if (Orbit.Kind != Analysis::EOrbitKind::Hyperbolic) {
    Why = "the orbit of period " + std::to_string(Orbit.Period) + " near " + where + " is " +
          Analysis::KindName(Orbit.Kind) + ", not hyperbolic";
    return false;
  }
  return true;
}
