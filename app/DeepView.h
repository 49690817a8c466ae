// TDeepView: the main window's deep pictures computed on a thread of their own, one at a time.
// A new request supersedes the running one: that one is told to stop and its result is never
// handed over (the latest request wins). Results and progress reach the owner on the GUI
// thread, through the callbacks of the request.
//
// The GUI thread never waits for a computing thread, except in the destructor, which stops
// every thread and joins it (a stopped render returns within a round of 64 steps).
#pragma once

#include <QObject>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

#include "DeepPart.h"
#include "DeepRenderer.h"

class TDeepView : public QObject {
 public:
  // Progress: orbits done of orbits. Done: the finished picture (Complete false when the
  // render stopped by itself, which only a stop request does; superseded and stopped
  // requests never call it).
  struct TRequest {
    TDeepParams Params;
    std::function<void(int Done, int Orbits)> Progress;
    std::function<void(std::shared_ptr<TDeepPart> Part)> Done;
    std::function<void(const QString& Error)> Failed;
  };

  explicit TDeepView(QObject* Parent = nullptr);
  ~TDeepView() override;
  TDeepView(const TDeepView&) = delete;
  TDeepView& operator=(const TDeepView&) = delete;

  // Starts Request, stopping the running one first (without waiting for it).
  void Start(TRequest Request);
  // Stops the running request, if any; its result is never handed over.
  void Stop();
  // A request is being computed (not stopped).
  bool Running() const { return FCurrent != nullptr; }
  // Threads still alive, stopped ones included.
  int Threads() const { return static_cast<int>(FJobs.size()); }

 private:
  struct TJob {
    std::atomic<bool> Stop{false};
    std::thread Thread;
  };
  // The job's thread has ended (its last post): joins it and lets it go.
  void Finished(TJob* Job);

  std::list<std::unique_ptr<TJob>> FJobs;
  TJob* FCurrent = nullptr;
};
