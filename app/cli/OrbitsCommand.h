// The orbits sub-command: the symmetric periodic orbits of the options' periods with a point on a
// symmetry curve in the search window, printed on standard output as CSV (one line per orbit) or
// JSON (with all the points). Needs no application object and no display.
#pragma once

#include <string>

#include "PeriodicOrbits.h"
#include "ProgramOptions.h"

// The CSV text of Orbits: the header `period,kind,residue,rotation,x,y,points`, then one line per
// orbit; the residue and the first point with 17 significant digits, the rotation number as p/q
// (empty when the orbit does not wind around O).
std::string OrbitsCsv(const std::vector<Analysis::TPeriodicOrbit>& Orbits);

// The JSON text: the angle, the periods, the window, and the orbits with the CSV's fields and
// every point ("orbit": [[x, y], ...]).
std::string OrbitsJson(double Alpha, const Analysis::TOrbitSearch& Search,
                       const std::vector<Analysis::TPeriodicOrbit>& Orbits);

// Searches and prints. The exit status: 0 when printed; StoppedStatus (nothing printed) when
// stopped by SIGINT or SIGTERM.
int RunOrbits(const TProgramOptions& Options);
