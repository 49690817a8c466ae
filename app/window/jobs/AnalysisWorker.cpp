/*
 * Runs one current computation at a time on a thread of its own and brings its results back
 * through queued calls to this object. Starting a new one flags the old one to stop without
 * waiting. The old job stays in FJobs, because its thread still uses it, until its last message
 * calls Finished.
 */
#include "AnalysisWorker.h"

#include <QMetaObject>
#include <exception>
#include <new>

#include "Workers.h"

TAnalysisWorker::~TAnalysisWorker() {
  for (auto& job : FJobs) job->Stop = true;
  for (auto& job : FJobs)
    if (job->Thread.joinable()) job->Thread.join();
}

void TAnalysisWorker::Stop() {
  if (FCurrent) FCurrent->Stop = true;
  FCurrent = nullptr;
}

void TAnalysisWorker::Finished(TJob* Job) {
  for (auto it = FJobs.begin(); it != FJobs.end(); ++it) {
    if (it->get() != Job) continue;
    // The wait is short, as posting that message is the last thing the thread's code does.
    if (Job->Thread.joinable()) Job->Thread.join();  // it has posted its last message
    if (FCurrent == Job) FCurrent = nullptr;
    FJobs.erase(it);
    return;
  }
}

void TAnalysisWorker::Start(TWork Work) {
  Stop();
  auto owned = std::make_unique<TJob>();
  TJob* job = owned.get();
  FJobs.push_back(std::move(owned));
  FCurrent = job;
  job->Thread = std::thread([this, job, work = std::move(Work)] {
    LowerThisThreadsPriority();
    const TPost post = [this, job](std::function<void()> call) {
      QMetaObject::invokeMethod(
          this,
          [this, job, call = std::move(call)] {
            if (FCurrent == job && !job->Stop.load()) call();
          },
          Qt::QueuedConnection);
    };
    QString error;
    try {
      work(job->Stop, post);
    } catch (const std::bad_alloc&) {
      error = QStringLiteral("Not enough memory for the computation.");
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, job, error] {
          // Worked out before Finished, which clears FCurrent and destroys the job.
          const bool current = FCurrent == job && !job->Stop.load();
          Finished(job);
          if (current && !error.isEmpty() && OnError) OnError(error);
        },
        Qt::QueuedConnection);
  });
}
