#include "PeriodicSearch.h"

#include <QMetaObject>
#include <QString>
#include <chrono>
#include <exception>
#include <new>

#include "Workers.h"

namespace {

constexpr long long kProgressMs = 50;

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TPeriodicSearch::TPeriodicSearch(QObject* Parent) : QObject(Parent) {}

TPeriodicSearch::~TPeriodicSearch() {
  for (auto& job : FJobs) job->Stop = true;
  for (auto& job : FJobs)
    if (job->Thread.joinable()) job->Thread.join();
}

void TPeriodicSearch::Stop() {
  if (FCurrent) FCurrent->Stop = true;
  FCurrent = nullptr;
}

void TPeriodicSearch::Finished(TJob* Job) {
  for (auto it = FJobs.begin(); it != FJobs.end(); ++it) {
    if (it->get() != Job) continue;
    if (Job->Thread.joinable()) Job->Thread.join();  // it has posted its last message
    if (FCurrent == Job) FCurrent = nullptr;
    FJobs.erase(it);
    return;
  }
}

void TPeriodicSearch::Start(TRequest Request) {
  Stop();
  auto owned = std::make_unique<TJob>();
  TJob* job = owned.get();
  FJobs.push_back(std::move(owned));
  FCurrent = job;
  // Everything the thread hands back goes through the event loop to this object, and is
  // dropped there when the job is no longer the current one.
  job->Thread = std::thread([this, job, request = std::move(Request)] {
    LowerThisThreadsPriority();
    Analysis::TOrbitSearchResult result;
    QString error;
    try {
      const Analysis::TMap map(request.Angle);
      // Called from the search's threads: one post every kProgressMs at most.
      auto progress = [this, job, &request](int done, int parts) {
        const long long now = NowMs();
        long long last = job->LastProgress.load();
        if (now - last < kProgressMs || !job->LastProgress.compare_exchange_strong(last, now))
          return;
        QMetaObject::invokeMethod(
            this,
            [this, job, done, parts, progress = request.Progress] {
              if (FCurrent == job && progress) progress(done, parts);
            },
            Qt::QueuedConnection);
      };
      result = Analysis::FindSymmetricOrbits(map, request.Search, &job->Stop, progress);
    } catch (const std::bad_alloc&) {
      error = QStringLiteral("Not enough memory for the search of periodic orbits.");
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, job, orbits = std::move(result.Orbits), cancelled = result.Cancelled, error,
         done = request.Done, failed = request.Failed]() mutable {
          const bool current = FCurrent == job;
          Finished(job);
          if (!current) return;
          if (!error.isEmpty()) {
            if (failed) failed(error);
          } else if (!cancelled && done) {
            done(std::move(orbits));
          }
        },
        Qt::QueuedConnection);
  });
}
