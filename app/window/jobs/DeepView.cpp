#include "DeepView.h"

#include <new>

#include "DeepPicture.h"

TDeepView::TDeepView(QObject* Parent) : TJobRunner(nullptr, Parent) {
  ErrorSubject = QStringLiteral("the detailed picture");
}

void TDeepView::Start(TRequest Request) {
  OnProgress = [progress = Request.Progress](long done, long all) {
    if (progress) progress(int(done), int(all));
  };
  OnError = Request.Failed;
  TJobRunner::Start([request = std::move(Request)](const TContext& context) {
    auto part = std::make_shared<TDeepPart>();
    TDeepRunOptions options;
    options.Stop = &context.Stop;
    options.ProgressSeconds = 0.1;
    options.Progress = [&context](const TDeepProgress& progress) {
      context.Progress(long(progress.OrbitsDone), long(progress.Orbits));
    };
    if (RenderDeep(request.Params, options, *part) != TDeepStatus::Done) return;
    // The overlay holds the picture in the usual colours; the index buffer stays for a
    // colouring by indicator or a fade (a frame's worth: 4 bytes a pixel, 8 when shaded).
    QImage overlay = DeepOverlay(*part);
    if (overlay.isNull()) throw std::bad_alloc();
    context.Post([part, overlay = std::move(overlay), done = request.Done] {
      if (done) done(part, overlay);
    });
  });
}
