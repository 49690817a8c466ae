/*
 * Runs work on background threads, with one current job per runner, and brings calls, progress and
 * errors back as queued messages to the runner's thread. Starting or stopping only raises the old
 * job's Stop flag; the job stays in FJobs until its last message reaches Finished, which passes
 * its thread to one shared joining thread. FJobs and FCurrent have no lock, so Start and Stop
 * belong on the runner's own thread. A board lists jobs so that they can be counted and stopped
 * together.
 */
#include "JobRunner.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>

#include "Workers.h"

namespace {

constexpr long long kProgressMs = 50;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Joins the threads handed to it, one after the other, on a thread of its own.
class TReaper {
 public:
  ~TReaper() {
    {
      const std::lock_guard lock(FMutex);
      FQuit = true;
    }
    FWake.notify_all();
    if (FThread.joinable()) FThread.join();
    for (std::thread& thread : FQueue)
      if (thread.joinable()) thread.join();
  }
  void Add(std::thread Thread) {
    {
      const std::lock_guard lock(FMutex);
      FQueue.push_back(std::move(Thread));
      if (!FThread.joinable()) FThread = std::thread([this] { Run(); });
    }
    FWake.notify_all();
  }

 private:
  void Run() {
    std::unique_lock lock(FMutex);
    for (;;) {
      FWake.wait(lock, [this] { return FQuit || !FQueue.empty(); });
      // An empty queue here means FQuit is set; threads still queued at that point are joined
      // first.
      if (FQueue.empty()) return;
      std::thread thread = std::move(FQueue.front());
      FQueue.pop_front();
      // Unlocked during the join, so that Add does not wait for a slow job to end.
      lock.unlock();
      if (thread.joinable()) thread.join();
      lock.lock();
    }
  }
  std::mutex FMutex;
  std::condition_variable FWake;
  std::deque<std::thread> FQueue;
  bool FQuit = false;
  std::thread FThread;
};

TReaper& Reaper() {
  static TReaper reaper;
  return reaper;
}

}  // namespace

void JoinLater(std::thread Thread) { Reaper().Add(std::move(Thread)); }

// ---- Work on a board -----------------------------------------------------------------------

TBoardJob::~TBoardJob() { SetBoard(nullptr); }

void TBoardJob::SetBoard(TJobBoard* Board) {
  if (FBoard) FBoard->Remove(this);
  FBoard = Board;
  if (FBoard) FBoard->Add(this);
}

void TBoardJob::Changed() {
  if (FBoard) FBoard->Changed();
}

// ---- The runner ----------------------------------------------------------------------------

TJobRunner::TJobRunner(TJobBoard* Board, QObject* Parent) : QObject(Parent) {
  Reaper();  // made before any runner, so that it outlives them all
  SetBoard(Board);
}

TJobRunner::~TJobRunner() {
  SetBoard(nullptr);  // the board asks nothing of a runner on its way out
  // All flags are raised before the first join, so the jobs wind down side by side. The joins are
  // needed because the threads use this object; work that ignores Stop holds them up.
  for (auto& job : FJobs) job->Stop = true;
  for (auto& job : FJobs)
    if (job->Thread.joinable()) job->Thread.join();
}

int TJobRunner::Threads() const { return static_cast<int>(FJobs.size()); }

void TJobRunner::Stop() {
  if (!FCurrent) return;
  FCurrent->Stop = true;
  FCurrent = nullptr;
  Changed();
  if (OnStopped) OnStopped();
}

void TJobRunner::Finished(TJob* Job) {
  for (auto it = FJobs.begin(); it != FJobs.end(); ++it) {
    if (it->get() != Job) continue;
    // Handed on rather than joined here, so the runner's thread does not wait.
    JoinLater(std::move(Job->Thread));
    const bool current = FCurrent == Job;
    if (current) FCurrent = nullptr;
    FJobs.erase(it);
    if (current) Changed();
    return;
  }
}

void TJobRunner::Start(TWork Work) {
  if (FCurrent) {
    // Stop is not called here, so OnStopped stays silent when a new request replaces the old one.
    FCurrent->Stop = true;
    FCurrent = nullptr;
  }
  auto owned = std::make_unique<TJob>();
  TJob* job = owned.get();
  FJobs.push_back(std::move(owned));
  FCurrent = job;
  Changed();
  // Everything the thread hands back goes through the event loop to this object, and is
  // dropped there when the job is no longer the current one.
  job->Thread = std::thread([this, job, work = std::move(Work), subject = ErrorSubject] {
    LowerThisThreadsPriority();
    const TPost post = [this, job](std::function<void()> call) {
      QMetaObject::invokeMethod(
          this,
          [this, job, call = std::move(call)] {
            // Tested on delivery, not on posting, so a call already queued when the job is stopped
            // is dropped too.
            if (FCurrent == job && !job->Stop.load()) call();
          },
          Qt::QueuedConnection);
    };
    const TProgress progress = [this, job](long done, long all) {
      const long long now = NowMs();
      long long last = job->LastProgress.load();
      // Reports are spaced by 50 ms: after one at 1000, 1049 is dropped and 1050 goes out. If
      // several threads report at once, the exchange lets one through. The final report, done
      // equal to all, skips the test.
      if (done < all &&
          (now - last < kProgressMs || !job->LastProgress.compare_exchange_strong(last, now)))
        return;
      QMetaObject::invokeMethod(
          this,
          [this, job, done, all] {
            if (FCurrent == job && !job->Stop.load() && OnProgress) OnProgress(done, all);
          },
          Qt::QueuedConnection);
    };
    QString error;
    try {
      work(TContext{job->Stop, post, progress});
    } catch (const std::bad_alloc&) {
      error = QStringLiteral("Not enough memory for %1.").arg(subject);
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, job, error] {
          // Read before Finished, which clears FCurrent and destroys the job. OnError comes last,
          // so it may start new work.
          const bool current = FCurrent == job && !job->Stop.load();
          Finished(job);
          if (current && !error.isEmpty() && OnError) OnError(error);
        },
        Qt::QueuedConnection);
  });
}

// ---- The board -----------------------------------------------------------------------------

int TJobBoard::Running() const {
  int running = 0;
  for (const TBoardJob* job : FJobs) running += job->Computing();
  return running;
}

int TJobBoard::Threads() const {
  int threads = 0;
  // Stopped jobs count too, until their last message has been handled.
  for (const TBoardJob* job : FJobs) threads += job->Threads();
  return threads;
}

void TJobBoard::StopAll() {
  // A job's Stop may tell the board, whose owner may look at the others: a copy is walked.
  const std::vector<TBoardJob*> jobs = FJobs;
  for (TBoardJob* job : jobs) job->Stop();
}

void TJobBoard::Remove(TBoardJob* Job) {
  FJobs.erase(std::remove(FJobs.begin(), FJobs.end(), Job), FJobs.end());
}
