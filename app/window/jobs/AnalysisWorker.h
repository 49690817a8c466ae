// TAnalysisWorker: one computation of the window's analysis overlays (indicator colours, the
// indicator map, the manifolds) at a time, on a thread of its own. A new request supersedes the
// running one: that one is told to stop and nothing it posts afterwards is run (the latest
// request wins). The work hands its results to the GUI thread through Post.
//
// The GUI thread never waits for a computing thread, except in the destructor, which stops
// every thread and joins it.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>

class TAnalysisWorker : public QObject {
 public:
  // Runs Call on the GUI thread later, unless the request is no longer the current one by then.
  // Safe from any thread.
  using TPost = std::function<void(std::function<void()> Call)>;
  // The computation: polls Stop, hands results over through Post.
  using TWork = std::function<void(const std::atomic<bool>& Stop, const TPost& Post)>;

  explicit TAnalysisWorker(QObject* Parent = nullptr) : QObject(Parent) {}
  ~TAnalysisWorker() override;
  TAnalysisWorker(const TAnalysisWorker&) = delete;
  TAnalysisWorker& operator=(const TAnalysisWorker&) = delete;

  // Called on the GUI thread with the message of an exception the current work raised.
  std::function<void(const QString& Error)> OnError;

  // Starts Work, stopping the running request first (without waiting for it).
  void Start(TWork Work);
  // Stops the running request, if any; nothing it posts is run any more.
  void Stop();
  // A request is being computed (not stopped, not finished).
  bool Running() const { return FCurrent != nullptr; }
  // Threads still alive, stopped ones included.
  int Threads() const { return static_cast<int>(FJobs.size()); }

 private:
  struct TJob {
    std::atomic<bool> Stop{false};
    std::thread Thread;
  };
  void Finished(TJob* Job);

  std::list<std::unique_ptr<TJob>> FJobs;
  TJob* FCurrent = nullptr;
};
