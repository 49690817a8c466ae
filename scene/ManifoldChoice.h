// The orbit whose manifolds are asked for by a point: H, or the orbit of a period found by
// Newton's method near a point; refused, with the reason, unless it is hyperbolic. `quadrelle
// manifold` and the Python module choose alike and tell the same refusals.
#pragma once

#include <string>

#include "PeriodicOrbits.h"

// H (AtH), or the orbit of period Period near (X, Y): true with Orbit filled, or false with
// the refusal in Why (one line, e.g. "H is elliptic, not hyperbolic, at this angle").
bool ChooseManifoldOrbit(const Analysis::TMap& Map, bool AtH, double X, double Y, int Period,
                         Analysis::TPeriodicOrbit& Orbit, std::string& Why);
