#include "RenderCommand.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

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
#include "PointExport.h"
#include "RenderPoints.h"
#include "RenderSession.h"
#include "Workers.h"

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
// angle, view and size), searched in Window (the view when null), their legend clear of Taken;
// false when stopped first.
bool DrawPeriodicOrbits(const TProgramOptions& options, const TDeepParams& params,
                        const std::atomic<bool>& stop, QImage& picture, const QRect& taken = QRect(),
                        const std::array<TKvR, 4>* window = nullptr) {
  return PaintPeriodicOrbits(picture, params.View, params.Angle, (*options.Periodic)[0],
                             (*options.Periodic)[1], options.Threads, &stop, taken, window);
}

int Stopped() {
  PrintError(QStringLiteral("stopped; the file being computed was not written"));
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

QString NoMemory(const TProgramOptions& options) {
  return QStringLiteral("not enough memory for a %1x%2 picture")
      .arg(options.Size.width())
      .arg(options.Size.height());
}

// The frames of a sweep (those of the options' shard), spread over the threads: each thread
// takes the next frame not yet taken, computes it alone into buffers of its own (kept from
// frame to frame), paints it over the background the frames share and writes its file, while
// the other threads compute theirs. This thread reports the frames in order and passes a stop
// signal on. A failed frame stops the sweep: the frames under way are not written.
int RenderSweep(const TProgramOptions& options, const TDeepParams& common,
                const std::atomic<bool>& signalled) {
  std::vector<int> frames;
  for (int frame = options.Shard; frame < options.FrameCount; frame += options.Shards)
    frames.push_back(frame);
  const int count = int(frames.size());
  const int threads =
      std::clamp(options.Threads > 0 ? options.Threads : CoreCount(), 1, std::max(count, 1));
  const QImage background = DeepBackground(common, options.Axes);
  if (background.isNull()) {
    PrintError(NoMemory(options));
    return 1;
  }

  QElapsedTimer clock;
  clock.start();
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::optional<QString>> outcomes(frames.size());  // the error, empty when written
  int running = threads;                                        // under lock
  std::atomic<int> next{0};
  std::atomic<bool> quit{false};

  auto work = [&] {
    TDeepRunOptions run;
    run.Threads = 1;
    run.Stop = &quit;
    run.OwnAngle = true;
    TDeepPart part;
    for (int k = next++; k < count && !quit.load(); k = next++) {
      TDeepParams params = common;
      if (options.AngleFrom) params.Angle = FrameAngle(options, frames[std::size_t(k)]);
      QString error;
      try {
        if (RenderDeep(params, run, part) == TDeepStatus::Stopped) break;
        std::optional<TIndicatorColours> colouring;
        if (options.ColourBy) {
          colouring = GridIndicatorColours(*options.ColourBy, params.Angle,
                                           options.Steps.value_or(params.Length), 1, &quit);
          if (!colouring) break;
        }
        QImage picture = background.copy();
        if (picture.isNull()) throw std::bad_alloc();
        ComposeDeepPart(part, picture, colouring ? &colouring->Colours : nullptr);
        if (options.ManifoldArc &&
            !PaintManifoldsOfH(picture, params.View, params.Angle, *options.ManifoldArc, 1, &quit))
          break;
        if (options.Periodic &&
            !DrawPeriodicOrbits(options, params, quit, picture,
                                colouring ? LegendRect(picture, colouring->Scale) : QRect()))
          break;
        if (colouring) PaintLegend(picture, colouring->Scale);
        error = SavePicture(picture, FrameFileName(options.Output, frames[std::size_t(k)]));
      } catch (const std::bad_alloc&) {
        error = NoMemory(options);
      } catch (const std::exception& failure) {
        error = QStringLiteral("render failed: %1").arg(QString::fromLocal8Bit(failure.what()));
      }
      if (!error.isEmpty()) quit = true;
      const std::lock_guard guard(lock);
      outcomes[std::size_t(k)] = error;
      changed.notify_all();
    }
    const std::lock_guard guard(lock);
    --running;
    changed.notify_all();
  };
  std::vector<std::thread> helpers;
  for (int t = 0; t < threads; ++t) helpers.emplace_back(work);

  // Reports the frames in order until all are written, one fails, or a stop signal comes.
  int written = 0;
  QString error;
  {
    std::unique_lock guard(lock);
    while (written < count) {
      if (signalled.load()) break;
      const std::optional<QString>& outcome = outcomes[std::size_t(written)];
      if (outcome) {
        if (!outcome->isEmpty()) {
          error = *outcome;
          break;
        }
        ++written;
        guard.unlock();
        ReportFrame(written, count, FrameFileName(options.Output, frames[std::size_t(written - 1)]),
                    clock.elapsed() / 1000.0);
        guard.lock();
        continue;
      }
      if (running == 0) break;  // a later frame failed and the others stopped
      changed.wait_for(guard, std::chrono::milliseconds(20));
    }
  }
  quit = true;
  for (std::thread& helper : helpers) helper.join();
  if (written == count) return 0;
  if (error.isEmpty())
    for (const std::optional<QString>& outcome : outcomes)
      if (outcome && !outcome->isEmpty()) {
        error = *outcome;
        break;
      }
  if (isatty(STDERR_FILENO) && written > 0) std::fputc('\n', stderr);
  if (!error.isEmpty()) {
    PrintError(error);
    return 1;
  }
  return Stopped();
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

namespace {

// One picture, a sweep or a part of the options; Extras (may be null) holds what a session
// adds to a single picture.
int RenderOptions(const TProgramOptions& Options, const TSessionRender* Extras) {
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
    if (Extras && Extras->Clipped)
      params.Clip = TDeepClip{{double(params.View[0]), double(params.View[3])},
                              {double(params.View[1]), double(params.View[2])}};
    if (Options.Sharded && !Options.Sweep) {
      const int status = RenderPart(Options, params, runOptions);
      progressLine.End();
      return status;
    }

    if (Options.Sweep) return RenderSweep(Options, params, stop);
    // A points file that cannot be written is told before the long part, not after it.
    if (!Options.Points.isEmpty()) TPointFileWriter{Options.Points};

    TDeepPart part;
    const TDeepStatus status = RenderDeep(params, runOptions, part);
    progressLine.End();
    if (status == TDeepStatus::Stopped) return Stopped();
    std::optional<TIndicatorColours> colouring;
    if (Options.ColourBy) {
      colouring =
          GridIndicatorColours(*Options.ColourBy, params.Angle,
                               Options.Steps.value_or(params.Length), Options.Threads, &stop);
      if (!colouring) return Stopped();
    }
    std::vector<TColor> faded;
    if (!colouring && Extras && Extras->Fades > 0)
      faded = FadedGridColours(params.Seed, Extras->Fades);
    QImage picture = DeepPicture(part, Options.Axes,
                                 colouring       ? &colouring->Colours
                                 : faded.empty() ? nullptr
                                                 : &faded);
    if (picture.isNull()) {
      PrintError(NoMemory(Options));
      return 1;
    }
    part = {};  // the buffers go before the picture is encoded
    if (Extras) PaintSessionOrbits(picture, params.View, Extras->Orbits);
    if (Options.ManifoldArc && !PaintManifoldsOfH(picture, params.View, params.Angle,
                                                  *Options.ManifoldArc, Options.Threads, &stop))
      return Stopped();
    if (Extras && Extras->Manifolds &&
        !PaintSessionManifolds(picture, params.View, params.Angle, *Extras->Manifolds,
                               Extras->UnstableRgb, Extras->StableRgb, Options.Threads, &stop))
      return Stopped();
    if (Options.Periodic &&
        !DrawPeriodicOrbits(Options, params, stop, picture,
                            colouring ? LegendRect(picture, colouring->Scale) : QRect(),
                            Extras && Extras->PeriodicWindow ? &*Extras->PeriodicWindow : nullptr))
      return Stopped();
    if (colouring) PaintLegend(picture, colouring->Scale);
    const QString error = SavePicture(picture, FrameFileName(Options.Output, 0));
    if (!error.isEmpty()) {
      PrintError(error);
      return 1;
    }
    if (!Options.Points.isEmpty()) {
      picture = QImage();
      if (!WriteSetPoints(Options.Points, params, Options.Threads, &stop,
                          colouring       ? &colouring->Colours
                          : faded.empty() ? nullptr
                                          : &faded))
        return Stopped();
    }
    return 0;
  } catch (const std::bad_alloc&) {
    PrintError(NoMemory(Options));
    return 1;
  } catch (const std::exception& error) {
    PrintError(QStringLiteral("render failed: %1").arg(QString::fromLocal8Bit(error.what())));
    return 1;
  }
}

}  // namespace

int RunRender(const TProgramOptions& Options) {
  if (Options.SessionFile.isEmpty()) return RenderOptions(Options, nullptr);
  TSession session;
  QString error = ReadSessionFile(Options.SessionFile, session);
  if (error.isEmpty()) {
    error = SessionShowRefusal(session);
    if (!error.isEmpty())
      error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(Options.SessionFile), error);
  }
  if (!error.isEmpty()) {
    PrintError(error);
    return 1;
  }
  TProgramOptions options = Options;
  TSessionRender extras;
  const QString conflict = MergeSessionOptions(session, options, extras);
  if (!conflict.isEmpty()) {
    PrintError(conflict);
    return 2;
  }
  return RenderOptions(options, &extras);
}
