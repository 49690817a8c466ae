/*
 * Wraps one search for symmetric periodic orbits as the work of the job runner, rewiring the
 * runner's callbacks to each new request.
 */
#include "PeriodicSearch.h"

TPeriodicSearch::TPeriodicSearch(QObject* Parent) : TJobRunner(nullptr, Parent) {
  ErrorSubject = QStringLiteral("the search of periodic orbits");
}

void TPeriodicSearch::Start(TRequest Request) {
  OnProgress = [progress = Request.Progress](long done, long all) {
    if (progress) progress(int(done), int(all));
  };
  // Copied here because the next statement moves Request away.
  OnError = Request.Failed;
  TJobRunner::Start([request = std::move(Request)](const TContext& context) {
    const Analysis::TMap map(request.Angle);
    Analysis::TOrbitSearchResult result = Analysis::FindSymmetricOrbits(
        map, request.Search, &context.Stop,
        [&context](int done, int parts) { context.Progress(done, parts); });
    // A cancelled search posts nothing, so Done is not called with a partial list.
    if (result.Cancelled) return;
    context.Post([orbits = std::move(result.Orbits), done = request.Done]() mutable {
      if (done) done(std::move(orbits));
    });
  });
}
