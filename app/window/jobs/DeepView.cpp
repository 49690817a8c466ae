#include "DeepView.h"

#include <QMetaObject>
#include <exception>
#include <new>

#include "DeepPicture.h"
#include "Workers.h"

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

int TDeepView::Threads() const {
  int count = 0;
  for (const auto& job : FJobs) count += job->Ended ? 0 : 1;
  return count;
}

void TDeepView::Reap() {
  for (auto it = FJobs.begin(); it != FJobs.end();) {
    if (!(*it)->Ended) {
      ++it;
      continue;
    }
    if ((*it)->Thread.joinable()) (*it)->Thread.join();
    it = FJobs.erase(it);
  }
}

void TDeepView::Finished(TJob* Job) {
  // Joining this job's thread now could wait for it to be scheduled once more (it runs at a
  // lower priority); the ones that ended before have returned by now.
  Reap();
  Job->Ended = true;
  if (FCurrent == Job) FCurrent = nullptr;
}

void TDeepView::Start(TRequest Request) {
  Stop();
  Reap();
  auto owned = std::make_unique<TJob>();
  TJob* job = owned.get();
  FJobs.push_back(std::move(owned));
  FCurrent = job;
  // Everything the thread hands back goes through the event loop to this object, and is
  // dropped there when the job is no longer the current one.
  job->Thread = std::thread([this, job, request = std::move(Request)] {
    LowerThisThreadsPriority();
    auto part = std::make_shared<TDeepPart>();
    QImage overlay;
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
      if (status == TDeepStatus::Done) {
        overlay = DeepOverlay(*part);
        if (overlay.isNull()) throw std::bad_alloc();
      }
      // The overlay holds the picture in the usual colours; the index buffer stays for a
      // colouring by indicator (a frame's worth: 4 bytes a pixel, 8 when shaded).
    } catch (const std::bad_alloc&) {
      error = QStringLiteral("Not enough memory for the detailed picture.");
    } catch (const std::exception& e) {
      error = QString::fromUtf8(e.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, job, part, overlay, status, error, done = request.Done, failed = request.Failed] {
          const bool current = FCurrent == job;
          Finished(job);
          if (!current) return;
          if (!error.isEmpty()) {
            if (failed) failed(error);
          } else if (status == TDeepStatus::Done && done) {
            done(part, overlay);
          }
        },
        Qt::QueuedConnection);
  });
}
