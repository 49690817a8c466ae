// The window's background work: a runner computes one request at a time on a thread of its
// own, the latest request wins (a new one stops the running one, whose posts are dropped from
// then on), progress is passed on at most every 50 ms, the thread runs at a lowered priority,
// and an exception it raises reaches OnError. A thread that has finished is joined by the
// reaper, never by the GUI thread; the destructor stops its runner's threads and joins those
// still running.
//
// The board (TJobBoard) sees every runner of a window, and any other work of it that takes its
// place there (TBoardJob): what is computing, and Abort for all.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <thread>
#include <vector>

class TJobBoard;

// One kind of a window's background work as its board sees it.
class TBoardJob {
 public:
  TBoardJob() = default;
  TBoardJob(const TBoardJob&) = delete;
  TBoardJob& operator=(const TBoardJob&) = delete;
  // Leaves the board.
  virtual ~TBoardJob();
  // The board that sees this work from now on (none: null).
  void SetBoard(TJobBoard* Board);
  // Requests computing now (stopped ones not counted).
  virtual int Computing() const = 0;
  // Threads still computing or about to hand over, stopped ones included.
  virtual int Threads() const = 0;
  // Stops what computes; nothing it hands over is taken any more.
  virtual void Stop() = 0;

 protected:
  // A request started or ended: the board tells its owner.
  void Changed();

 private:
  TJobBoard* FBoard = nullptr;
};

class TJobRunner : public QObject, public TBoardJob {
 public:
  // Runs Call on the GUI thread later, unless the request is no longer the current one by then.
  // Safe from any thread.
  using TPost = std::function<void(std::function<void()> Call)>;
  // Done of All parts; passed on to OnProgress (throttled). Safe from any thread.
  using TProgress = std::function<void(long Done, long All)>;
  struct TContext {
    const std::atomic<bool>& Stop;
    TPost Post;
    TProgress Progress;
  };
  using TWork = std::function<void(const TContext& Context)>;

  explicit TJobRunner(TJobBoard* Board = nullptr, QObject* Parent = nullptr);
  ~TJobRunner() override;

  // Called on the GUI thread: the current request's progress, and the message of an exception
  // it raised ("Not enough memory ..." for std::bad_alloc, with ErrorSubject named).
  std::function<void(long Done, long All)> OnProgress;
  std::function<void(const QString& Error)> OnError;
  // Called on the GUI thread when Stop (or the board's StopAll) stops a running request.
  std::function<void()> OnStopped;
  QString ErrorSubject = QStringLiteral("the computation");

  // Starts Work, stopping the running request first (without waiting for it).
  void Start(TWork Work);
  // Stops the running request, if any; nothing it posts is run any more.
  void Stop() override;
  // A request is being computed (not stopped, not finished).
  bool Running() const { return FCurrent != nullptr; }
  int Computing() const override { return Running() ? 1 : 0; }
  // Threads still computing or about to hand over, stopped ones included.
  int Threads() const override;

 private:
  struct TJob {
    std::atomic<bool> Stop{false};
    std::atomic<long long> LastProgress{0};  // steady clock, milliseconds
    std::thread Thread;
  };
  // The job's thread has posted its last message: the reaper joins it.
  void Finished(TJob* Job);

  std::list<std::unique_ptr<TJob>> FJobs;
  TJob* FCurrent = nullptr;
};

// The work of a window together: how many requests compute, Abort for all, and a call whenever
// one starts or ends (for the status bar's figures and its progress bar).
class TJobBoard {
 public:
  // Requests computing now (stopped ones not counted).
  int Running() const;
  // Threads alive, stopped ones included.
  int Threads() const;
  void StopAll();
  std::function<void()> OnChange;

 private:
  friend class TBoardJob;
  void Add(TBoardJob* Job) { FJobs.push_back(Job); }
  void Remove(TBoardJob* Job);
  void Changed() {
    if (OnChange) OnChange();
  }
  std::vector<TBoardJob*> FJobs;
};

// Joins Thread on the reaper's own thread once it has ended (at the latest when the program
// ends).
void JoinLater(std::thread Thread);
