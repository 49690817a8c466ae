// TAnalysisWorker: one computation of the window's analysis overlays (indicator colours, the
// indicator map, the manifolds) at a time, on the job runner: the latest request wins, and the
// work hands its results to the GUI thread through Post.
#pragma once

#include <atomic>
#include <functional>

#include "JobRunner.h"

class TAnalysisWorker : public TJobRunner {
 public:
  using TPost = TJobRunner::TPost;
  // The computation: polls Stop, hands results over through Post.
  using TWork = std::function<void(const std::atomic<bool>& Stop, const TPost& Post)>;

  explicit TAnalysisWorker(QObject* Parent = nullptr) : TJobRunner(nullptr, Parent) {}

  // Starts Work, stopping the running request first (without waiting for it).
  void Start(TWork Work) {
    TJobRunner::Start([work = std::move(Work)](const TContext& context) {
      work(context.Stop, context.Post);
    });
  }
};
