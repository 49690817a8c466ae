// TPeriodicSearch: the window's searches for periodic orbits, one at a time on the job runner
// (the latest request wins). Progress and the result reach the owner on the GUI thread, through
// the request's callbacks.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "JobRunner.h"
#include "PeriodicOrbits.h"

class TPeriodicSearch : public TJobRunner {
 public:
  // Progress: parts done of parts in all, at most every 50 ms. Done: the orbits found (never
  // for a superseded or stopped request).
  struct TRequest {
    double Angle = 0;
    Analysis::TOrbitSearch Search;
    std::function<void(int Done, int Parts)> Progress;
    std::function<void(std::vector<Analysis::TPeriodicOrbit> Orbits)> Done;
    std::function<void(const QString& Error)> Failed;
  };

  explicit TPeriodicSearch(QObject* Parent = nullptr);
  // Starts Request, stopping the running one first (without waiting for it).
  void Start(TRequest Request);
};
