#include "RenderCommand.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <csignal>
#include <cstdio>
#include <exception>
#include <future>

#include "DeepPicture.h"
#include "DeepRenderer.h"
#include "FieldRender.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "PartFile.h"
#include "PeriodicOrbits.h"
#include "PeriodicOverlay.h"
#include "PictureFile.h"
#include "PlotMap.h"
#include "Random.h"
#include "RenderAnalysis.h"

namespace {

void PrintError(const QString& message) {
  std::fprintf(stderr, "quadrelle: %s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
}

// Writes Picture to Path (replaced only when complete); the error, or an empty string.
QString SavePicture(const QImage& picture, const QString& path) {
  try {
    WritePicture(picture, path);
  } catch (const std::exception& error) {
    return QString::fromStdString(error.what());
  }
  return QString();
}

std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set in a signal handler");

extern "C" void SetStopFlag(int) { gStop.store(true, std::memory_order_relaxed); }

// What every frame of the options shares; without a seed one is drawn, so that every frame of
// a sweep has the same colours. The angle is set per frame.
TDeepParams RenderParams(const TProgramOptions& options) {
  TDeepParams params;
  params.Length = options.Length.value_or(MainPicture::DefaultHighResLength);
  params.Seed = options.Seed ? *options.Seed
                             : (static_cast<std::uint32_t>(RandomInt(65536)) << 16) |
                                   static_cast<std::uint32_t>(RandomInt(65536));
  params.View =
      options.View ? *options.View : MainPicture::FitView(MainPicture::DefaultView, options.Size);
  params.Width = options.Size.width();
  params.Height = options.Size.height();
  params.Shading = options.ShadeDensity;
  return params;
}

QString Seconds(double value) { return QString::number(value, 'f', 1); }

// Progress of a sweep on standard error: one line rewritten in place on a terminal, one line
// per frame otherwise.
void ReportFrame(int done, int count, const QString& path, double elapsed) {
  const double left = elapsed / done * (count - done);
  if (isatty(STDERR_FILENO)) {
    const QString line = QStringLiteral("\rframe %1/%2  %3 s elapsed  %4 s left   ")
                             .arg(done)
                             .arg(count)
                             .arg(Seconds(elapsed), Seconds(left));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    if (done == count) std::fputc('\n', stderr);
  } else {
    const QString line = QStringLiteral("frame %1/%2 %3 (%4 s elapsed, %5 s left)\n")
                             .arg(done)
                             .arg(count)
                             .arg(path, Seconds(elapsed), Seconds(left));
    std::fputs(line.toLocal8Bit().constData(), stderr);
  }
  std::fflush(stderr);
}

// The progress of one long picture on a terminal: orbits done, the rate and the time left, on
// one line rewritten in place; nothing in the first second. Ends the line when asked to.
class TProgressLine {
 public:
  void Show(const TDeepProgress& progress) {
    if (progress.Seconds < 1 || progress.Orbits == 0) return;
    const double left = progress.OrbitsDone == 0
                            ? 0
                            : progress.Seconds / double(progress.OrbitsDone) *
                                  double(progress.Orbits - progress.OrbitsDone);
    const QString line =
        QStringLiteral("\rorbits %1/%2  %3 M steps/s  %4 s elapsed  %5 s left   ")
            .arg(progress.OrbitsDone)
            .arg(progress.Orbits)
            .arg(QString::number(progress.StepsPerSecond / 1e6, 'f', 1), Seconds(progress.Seconds),
                 progress.OrbitsDone == 0 ? QStringLiteral("?") : Seconds(left));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    FShown = true;
  }
  void End() {
    if (FShown) std::fputc('\n', stderr);
    FShown = false;
  }

 private:
  bool FShown = false;
};

// Draws the symmetric periodic orbits of the options' periods over the picture of Params (its
// angle, view and size); false when stopped first.
bool DrawPeriodicOrbits(const TProgramOptions& options, const TDeepParams& params,
                        const std::atomic<bool>& stop, QImage& picture) {
  Analysis::TOrbitSearch search;
  search.PeriodMin = (*options.Periodic)[0];
  search.PeriodMax = (*options.Periodic)[1];
  search.XMin = params.View[0];
  search.XMax = params.View[1];
  search.YMin = params.View[2];
  search.YMax = params.View[3];
  search.Threads = options.Threads;
  const Analysis::TOrbitSearchResult result =
      Analysis::FindSymmetricOrbits(Analysis::TMap(params.Angle), search, &stop);
  if (result.Cancelled) return false;
  const TPlotMap map(
      MakeViewState2D(params.View[0], params.View[1], params.View[2], params.View[3]), params.Width,
      params.Height);
  PeriodicOverlay::PaintOrbits(picture, map, result.Orbits);
  return true;
}

int Stopped() {
  PrintError(QStringLiteral("stopped; the picture being computed was not written"));
  return StoppedStatus;
}

// One picture as a part file: shard K of N of its orbits.
int RenderPart(const TProgramOptions& options, TDeepParams params,
               const TDeepRunOptions& runOptions) {
  params.Shard = options.Shard;
  params.Shards = options.Shards;
  TDeepPart part;
  if (RenderDeep(params, runOptions, part) == TDeepStatus::Stopped) return Stopped();
  try {
    WriteDeepPart(QFile::encodeName(options.Output).toStdString(), part);
  } catch (const std::exception& error) {
    PrintError(QString::fromLocal8Bit(error.what()));
    return 1;
  }
  return 0;
}

}  // namespace

const std::atomic<bool>& CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = SetStopFlag;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  return gStop;
}

int RunRender(const TProgramOptions& Options) {
  if (Options.Field) return RenderFields(Options);
  try {
    const std::atomic<bool>& stop = CatchStopSignals();
    TDeepParams params = RenderParams(Options);
    TProgressLine progressLine;
    TDeepRunOptions runOptions;
    runOptions.Threads = Options.Threads;
    runOptions.Stop = &stop;
    // The progress of a single picture (a sweep reports its frames instead).
    if (!Options.Sweep && isatty(STDERR_FILENO))
      runOptions.Progress = [&progressLine](const TDeepProgress& progress) {
        progressLine.Show(progress);
      };
    if (Options.AngleFrom) SetAngle(FrameAngle(Options, 0));
    params.Angle = GetAngle();
    if (Options.Sharded && !Options.Sweep) {
      const int status = RenderPart(Options, params, runOptions);
      progressLine.End();
      return status;
    }

    // The frames of this shard of the sweep (every frame when not sharded).
    std::vector<int> frames;
    for (int frame = Options.Shard; frame < Options.FrameCount; frame += Options.Shards)
      frames.push_back(frame);
    const int count = int(frames.size());

    QElapsedTimer clock;
    clock.start();
    // A frame is encoded and written while the next one is computed.
    std::future<QString> writing;
    QString writingPath;
    int written = 0;
    auto finishWriting = [&]() -> bool {
      if (!writing.valid()) return true;
      const QString error = writing.get();
      if (!error.isEmpty()) {
        if (Options.Sweep && isatty(STDERR_FILENO) && written > 0) std::fputc('\n', stderr);
        PrintError(error);
        return false;
      }
      ++written;
      if (Options.Sweep) ReportFrame(written, count, writingPath, clock.elapsed() / 1000.0);
      return true;
    };

    for (const int frame : frames) {
      if (Options.AngleFrom) SetAngle(FrameAngle(Options, frame));
      params.Angle = GetAngle();
      TDeepPart part;
      const TDeepStatus status = RenderDeep(params, runOptions, part);
      progressLine.End();
      if (status == TDeepStatus::Stopped) {
        if (!finishWriting()) return 1;
        if (Options.Sweep && isatty(STDERR_FILENO)) std::fputc('\n', stderr);
        return Stopped();
      }
      std::optional<TIndicatorColours> colouring;
      if (Options.ColourBy) {
        colouring =
            GridIndicatorColours(*Options.ColourBy, params.Angle,
                                 Options.Steps.value_or(params.Length), Options.Threads, &stop);
        if (!colouring) {
          if (!finishWriting()) return 1;
          return Stopped();
        }
      }
      QImage picture = DeepPicture(part, Options.Axes, colouring ? &colouring->Colours : nullptr);
      if (!picture.isNull() && Options.ManifoldArc &&
          !PaintManifoldsOfH(picture, params.View, params.Angle, *Options.ManifoldArc,
                             Options.Threads, &stop)) {
        if (!finishWriting()) return 1;
        return Stopped();
      }
      if (!picture.isNull() && colouring) PaintLegend(picture, colouring->Scale);
      if (picture.isNull()) {
        finishWriting();
        PrintError(QStringLiteral("not enough memory for a %1x%2 picture")
                       .arg(Options.Size.width())
                       .arg(Options.Size.height()));
        return 1;
      }
      if (Options.Periodic && !DrawPeriodicOrbits(Options, params, stop, picture)) {
        if (!finishWriting()) return 1;
        return Stopped();
      }
      if (!finishWriting()) return 1;
      writingPath = FrameFileName(Options.Output, frame);
      writing = std::async(std::launch::async, SavePicture, std::move(picture), writingPath);
    }
    return finishWriting() ? 0 : 1;
  } catch (const std::bad_alloc&) {
    PrintError(QStringLiteral("not enough memory for a %1x%2 picture")
                   .arg(Options.Size.width())
                   .arg(Options.Size.height()));
    return 1;
  } catch (const std::exception& error) {
    PrintError(QStringLiteral("render failed: %1").arg(QString::fromLocal8Bit(error.what())));
    return 1;
  }
}
