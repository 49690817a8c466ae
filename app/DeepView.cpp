#include "DeepView.h"

#include <QMetaObject>
#include <exception>
#include <new>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace {

// The computing threads yield to the GUI thread: a lower priority for this thread, which the
// render's own threads inherit.
void LowerThisThreadsPriority() {
#ifdef __linux__
  const auto tid = static_cast<id_t>(syscall(SYS_gettid));
  setpriority(PRIO_PROCESS, tid, getpriority(PRIO_PROCESS, tid) + 5);
#endif
}

}  // namespace

TDeepView::TDeepView(QObject* Parent) : QObject(Parent) {}

TDeepView::~TDeepView() {
  for (auto& job : FJobs) job->Stop = true;
  for (auto& job : FJobs)
    if (job->Thread.joinable()) job->Thread.join();
}

void TDeepView::Stop() {
  if (FCurrent) FCurrent->Stop = true;
  FCurrent = nullptr;
}

void TDeepView::Finished(TJob* Job) {
  for (auto it = FJobs.begin(); it != FJobs.end(); ++it) {
    if (it->get() != Job) continue;
    if (Job->Thread.joinable()) Job->Thread.join();  // it has posted its last message
    if (FCurrent == Job) FCurrent = nullptr;
    FJobs.erase(it);
    return;
  }
}

void TDeepView::Start(TRequest Request) {
  Stop();
  auto owned = std::make_unique<TJob>();
  TJob* job = owned.get();
  FJobs.push_back(std::move(owned));
  FCurrent = job;
  // Everything the thread hands back goes through the event loop to this object, and is
  // dropped there when the job is no longer the current one.
  job->Thread = std::thread([this, job, request = std::move(Request)] {
    LowerThisThreadsPriority();
    auto part = std::make_shared<TDeepPart>();
    QString error;
    TDeepStatus status = TDeepStatus::Stopped;
    try {
      TDeepRunOptions options;
      options.Stop = &job->Stop;
      options.ProgressSeconds = 0.1;
      options.Progress = [this, job, &request](const TDeepProgress& progress) {
        const int done = static_cast<int>(progress.OrbitsDone);
        const int orbits = static_cast<int>(progress.Orbits);
        QMetaObject::invokeMethod(
            this,
            [this, job, done, orbits, progress = request.Progress] {
              if (FCurrent == job && progress) progress(done, orbits);
            },
            Qt::QueuedConnection);
      };
      status = RenderDeep(request.Params, options, *part);
    } catch (const std::bad_alloc&) {
      error = QStringLiteral("Not enough memory for the detailed picture.");
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, job, part, status, error, done = request.Done, failed = request.Failed] {
          const bool current = FCurrent == job;
          Finished(job);
          if (!current) return;
          if (!error.isEmpty()) {
            if (failed) failed(error);
          } else if (status == TDeepStatus::Done && done) {
            done(part);
          }
        },
        Qt::QueuedConnection);
  });
}
