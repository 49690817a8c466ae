#include "RenderCommand.h"

#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DeepPicture.h"
#include "DeepRenderer.h"
#include "FieldFile.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "NpzArchive.h"
#include "PartFile.h"
#include "PictureFile.h"
#include "PointExport.h"
#include "RenderPoints.h"
#include "RenderScene.h"
#include "SceneRender.h"
#include "SessionFile.h"
#include "Workers.h"

namespace {

void PrintError(const QString& message) {
  std::fprintf(stderr, "quadrelle: %s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
}

// Writes Picture to Path (replaced only when complete); the error, or an empty string; none when
// Stop turned true while it was written (Path untouched).
std::optional<QString> SavePicture(const QImage& picture, const QString& path,
                                   const std::atomic<bool>* stop) {
  try {
    WritePicture(picture, path, stop);
  } catch (const EWriteStopped&) {
    return std::nullopt;
  } catch (const std::exception& error) {
    return QString::fromStdString(error.what());
  }
  return QString();
}

std::atomic<bool> gStop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set in a signal handler");

extern "C" void SetStopFlag(int) { gStop.store(true, std::memory_order_relaxed); }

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

int Stopped(const char* what = "file") {
  PrintError(QStringLiteral("stopped; the %1 being computed was not written").arg(QLatin1String(what)));
  return StoppedStatus;
}

QString NoMemory(const TScene& scene) {
  return QStringLiteral("not enough memory for a %1x%2 %3")
      .arg(scene.PlotWidth)
      .arg(scene.PlotHeight)
      .arg(scene.IndicatorMap ? QStringLiteral("field") : QStringLiteral("picture"));
}

// The rows done of a field on a terminal, one line rewritten in place at most every 0.2 s from
// whichever computing thread reports; nothing in the first second.
class TFieldProgress {
 public:
  explicit TFieldProgress(QString Label) : FLabel(std::move(Label)) { FClock.start(); }

  void Show(long done, long all) {
    const std::lock_guard lock(FMutex);
    const qint64 now = FClock.elapsed();
    if (now < 1000 || now - FLastShown < 200) return;
    FLastShown = now;
    const double seconds = now / 1000.0;
    const double left = done > 0 ? seconds / double(done) * double(all - done) : 0;
    const QString line = QStringLiteral("\r%1 rows %2/%3  %4 s elapsed  %5 s left   ")
                             .arg(FLabel)
                             .arg(done)
                             .arg(all)
                             .arg(QString::number(seconds, 'f', 1), QString::number(left, 'f', 1));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    FShown = true;
  }
  void End() {
    if (FShown) std::fputc('\n', stderr);
    FShown = false;
  }

 private:
  QString FLabel;
  QElapsedTimer FClock;
  std::mutex FMutex;
  qint64 FLastShown = 0;
  bool FShown = false;
};

// Writes the frame of Scene and its Results to Path: the field's values (.npy, .npz) or the
// picture; the error, or an empty string; none when Stop turned true while the picture was
// drawn (then nothing is written).
std::optional<QString> WriteFrame(const TScene& scene, const TSceneResults& results, bool axes,
                                  const QString& path, const std::atomic<bool>* stop) {
  if (results.Field && IsFieldValuesFile(path)) {
    try {
      TFieldFacts facts;
      facts.Indicator = scene.IndicatorMap->Indicator;
      facts.Steps = scene.IndicatorMap->Steps;
      facts.Angle = scene.Angle;
      facts.View = scene.View;
      WriteFieldFile(path, *results.Field, facts);
    } catch (const std::exception& error) {
      return QString::fromLocal8Bit(error.what());
    }
    return QString();
  }
  const QImage picture = DrawScene(scene, results, axes, stop);
  if (picture.isNull()) return NoMemory(scene);
  if (stop->load()) return std::nullopt;
  return SavePicture(picture, path, stop);
}

// The list of the sweep's frames and their angles, "frame,angle" (17 significant digits), to
// SweepAnglesFileName; the error, or an empty string.
QString WriteSweepAngles(const TProgramOptions& options) {
  const QString fileName = SweepAnglesFileName(options.Output);
  std::string text = "frame,angle\n";
  for (int frame = 0; frame < options.FrameCount; ++frame)
    text += std::to_string(frame) + ',' + DoubleText(FrameAngle(options, frame)) + '\n';
  QSaveFile file(fileName);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(text.data(), qint64(text.size())) != qint64(text.size()) || !file.commit())
    return PictureWriteError(fileName, FileFailureReason(file, errno));
  return QString();
}

// The frames of a sweep (those of the options' shard), spread over the threads: each thread
// takes the next frame not yet taken, computes its scene alone (its results kept from frame to
// frame), draws it and writes its file, while the other threads compute theirs. Fields are
// computed one frame at a time on all threads instead. This thread reports the frames in order
// and passes a stop signal on. A failed frame stops the sweep: the frames under way are not
// written.
int RenderSweep(const TProgramOptions& options, const TScene& first,
                const std::atomic<bool>& signalled) {
  // The angles of all the sweep's frames (every shard writes the same list).
  if (options.AngleFrom) {
    const QString error = WriteSweepAngles(options);
    if (!error.isEmpty()) {
      PrintError(error);
      return 1;
    }
  }
  std::vector<int> frames;
  for (int frame = options.Shard; frame < options.FrameCount; frame += options.Shards)
    frames.push_back(frame);
  const int count = int(frames.size());
  const bool fields = first.IndicatorMap.has_value();
  // Each thread computes a frame of its own, in buffers of its own.
  const int threads = fields ? 1
                             : std::clamp(DetailedThreads(options.Threads, first.PlotWidth,
                                                          first.PlotHeight, first.DensityShading),
                                          1, std::max(count, 1));

  QElapsedTimer clock;
  clock.start();
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::optional<QString>> outcomes(frames.size());  // the error, empty when written
  int running = threads;                                        // under lock
  std::atomic<int> next{0};
  std::atomic<bool> quit{false};

  auto work = [&] {
    TSceneRunOptions run;
    run.Threads = fields ? options.Threads : 1;
    run.Stop = &quit;
    run.OwnAngle = true;
    TSceneResults results;
    for (int k = next++; k < count && !quit.load(); k = next++) {
      TScene scene = first;
      if (options.AngleFrom) scene.Angle = FrameAngle(options, frames[std::size_t(k)]);
      QString error;
      try {
        if (ComputeScene(scene, results, run) == TSceneStatus::Stopped) break;
        const std::optional<QString> written =
            WriteFrame(scene, results, options.Axes,
                       FrameFileName(options.Output, frames[std::size_t(k)]), &quit);
        if (!written) break;
        error = *written;
      } catch (const std::bad_alloc&) {
        error = NoMemory(scene);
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
  return Stopped(fields ? "field" : "file");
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

// One picture, a sweep or a part of Scene and the options.
int RenderScene(const TProgramOptions& Options, const TScene& Scene) {
  try {
    const std::atomic<bool>& stop = CatchStopSignals();
    if (Options.Sweep) return RenderSweep(Options, Scene, stop);
    const bool field = Scene.IndicatorMap.has_value();
    TProgressLine progressLine;
    std::optional<TFieldProgress> fieldProgress;
    TSceneRunOptions run;
    run.Threads = Options.Threads;
    run.Stop = &stop;
    if (isatty(STDERR_FILENO)) {
      run.Progress = [&progressLine](const TDeepProgress& progress) {
        progressLine.Show(progress);
      };
      if (field) {
        fieldProgress.emplace(
            QString::fromLatin1(Analysis::IndicatorName(Scene.IndicatorMap->Indicator)));
        run.FieldProgress = [&fieldProgress](long done, long all) {
          fieldProgress->Show(done, all);
        };
      }
    }
    if (Options.Sharded) {
      // One picture as a part file: shard K of N of its orbits.
      run.Shard = Options.Shard;
      run.Shards = Options.Shards;
    }
    // A points file that cannot be written is told before the long part, not after it.
    if (!Options.Points.isEmpty()) TPointFileWriter{Options.Points};

    TSceneResults results;
    const TSceneStatus status = ComputeScene(Scene, results, run);
    progressLine.End();
    if (fieldProgress) fieldProgress->End();
    if (status == TSceneStatus::Stopped) return Stopped(field ? "field" : "file");
    if (Options.Sharded) {
      try {
        WriteDeepPart(QFile::encodeName(Options.Output).toStdString(), *results.Detailed, &stop);
      } catch (const EWriteStopped&) {
        return Stopped();
      } catch (const std::exception& error) {
        PrintError(QString::fromLocal8Bit(error.what()));
        return 1;
      }
      return 0;
    }
    const QString output = FrameFileName(Options.Output, 0);
    if (Options.Points.isEmpty()) {
      const std::optional<QString> error = WriteFrame(Scene, results, Options.Axes, output, &stop);
      if (!error) return Stopped(field ? "field" : "file");
      if (!error->isEmpty()) {
        PrintError(*error);
        return 1;
      }
      return 0;
    }
    // The picture and the points: the picture is written once every point is, just before
    // the points file takes its place, so that a stop or a failure leaves both as they were.
    const QImage picture = DrawScene(Scene, results, Options.Axes, &stop);
    if (picture.isNull()) {
      PrintError(NoMemory(Scene));
      return 1;
    }
    if (stop.load()) return Stopped();
    TDeepParams params = results.Detailed->Params;
    const std::vector<TColor> colours = std::move(results.DetailedColours);
    results = TSceneResults{};  // the buffers go before the points are computed
    try {
      if (!WriteSetPoints(Options.Points, params, Options.Threads, &stop,
                          colours.empty() ? nullptr : &colours,
                          [&] { return *SavePicture(picture, output, nullptr); }))
        return Stopped();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& error) {
      PrintError(QString::fromLocal8Bit(error.what()));
      return 1;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    PrintError(NoMemory(Scene));
    return 1;
  } catch (const std::exception& error) {
    PrintError(QStringLiteral("render failed: %1").arg(QString::fromLocal8Bit(error.what())));
    return 1;
  }
}

}  // namespace

int RunRender(const TProgramOptions& Options) {
  std::optional<TScene> session;
  if (!Options.SessionFile.isEmpty()) {
    session.emplace();
    const QString error = ReadSessionFile(Options.SessionFile, *session);
    if (!error.isEmpty()) {
      PrintError(error);
      return 1;
    }
    // A session the file allows but that cannot be shown (manifolds of a point without a
    // hyperbolic orbit) is refused as `quadrelle manifold` refuses the point.
    const QString refusal = SessionShowRefusal(*session);
    if (!refusal.isEmpty()) {
      PrintError(
          QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(Options.SessionFile), refusal));
      return 2;
    }
  }
  TScene scene;
  const QString conflict = SceneFromOptions(Options, session ? &*session : nullptr, scene);
  if (!conflict.isEmpty()) {
    PrintError(conflict);
    return 2;
  }
  const QString refusal = SceneWorkRefusal(scene);
  if (!refusal.isEmpty()) {
    PrintError(refusal);
    return 2;
  }
  return RenderScene(Options, scene);
}
