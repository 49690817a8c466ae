// TPeriodicSearch: the window's searches for periodic orbits, on a thread of their own, one at
// a time. A new request supersedes the running one: that one is told to stop and its result is
// never handed over (the latest request wins). Progress and the result reach the owner on the
// GUI thread, through the request's callbacks.
//
// The GUI thread never waits for a searching thread, except in the destructor, which stops
// every thread and joins it (the search polls its stop flag often).
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

#include "PeriodicOrbits.h"

class TPeriodicSearch : public QObject {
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
  ~TPeriodicSearch() override;
  TPeriodicSearch(const TPeriodicSearch&) = delete;
  TPeriodicSearch& operator=(const TPeriodicSearch&) = delete;

  // Starts Request, stopping the running one first (without waiting for it).
  void Start(TRequest Request);
  // Stops the running request, if any; its result is never handed over.
  void Stop();
  // A request is being searched (not stopped).
  bool Running() const { return FCurrent != nullptr; }
  // Threads still alive, stopped ones included.
  int Threads() const { return static_cast<int>(FJobs.size()); }

 private:
  struct TJob {
    std::atomic<bool> Stop{false};
    std::atomic<long long> LastProgress{0};  // steady clock, milliseconds
    std::thread Thread;
  };
  void Finished(TJob* Job);

  std::list<std::unique_ptr<TJob>> FJobs;
  TJob* FCurrent = nullptr;
};
