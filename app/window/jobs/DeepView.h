// TDeepView: the main window's deep pictures computed on a thread of their own, one at a time.
// A new request supersedes the running one: that one is told to stop and its result is never
// handed over (the latest request wins). Results and progress reach the owner on the GUI
// thread, through the callbacks of the request.
//
// The GUI thread never waits for a computing thread, except in the destructor, which stops
// every thread and joins it (a stopped render returns within a round of 64 steps): a thread
// that has ended is joined later, when its end is long past. The computing thread also paints
// the picture's orbits (DeepOverlay), so that the GUI thread only lays them over its frame.
#pragma once

#include <QImage>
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
  // Progress: orbits done of orbits. Done: the finished picture: the part without its buffers
  // (Params, Complete) and its orbits as DeepOverlay painted them (superseded and stopped
  // requests never call it).
  struct TRequest {
    TDeepParams Params;
    std::function<void(int Done, int Orbits)> Progress;
    std::function<void(std::shared_ptr<TDeepPart> Part, QImage Overlay)> Done;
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
  // Threads still computing or about to hand over, stopped ones included.
  int Threads() const;

 private:
  struct TJob {
    std::atomic<bool> Stop{false};
    std::thread Thread;
    bool Ended = false;  // its last post has arrived
  };
  // The job's thread has posted its last message: it is joined later (Reap).
  void Finished(TJob* Job);
  // Joins the threads of the jobs that ended before and lets them go.
  void Reap();

  std::list<std::unique_ptr<TJob>> FJobs;
  TJob* FCurrent = nullptr;
};
