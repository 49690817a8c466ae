/*
 * Computes an indicator field for each frame of a sweep or for a single picture, and writes it as
 * raw values or as a coloured image. RenderFields fills one request from the options and then, per
 * frame, changes only the angle, runs the computation and saves the result before the next frame
 * begins. One stop flag is handed to the computation and to both overlay painters, and a stop in
 * any of them ends the run without writing that frame. TFieldProgress turns the computation's row
 * callbacks into a status line on stderr.
 */
#include "FieldRender.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>

#include "HenonMap.h"
#include "MainPicture.h"
#include "NpyFile.h"
#include "PictureFile.h"
#include "RenderAnalysis.h"
#include "RenderCommand.h"

namespace {

// Used when the options give no step count.
constexpr int kDefaultSteps = 1000;

void PrintError(const QString& message) {
  std::fprintf(stderr, "quadrelle: %s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
}

// The rows done of a field on a terminal, one line rewritten in place at most every 0.2 s from
// whichever computing thread reports; nothing in the first second.
class TFieldProgress {
 public:
  explicit TFieldProgress(QString Label) : FLabel(std::move(Label)) { FClock.start(); }

  // Can be called from several threads at once, so the lock covers both the time check and the
  // write.
  void Show(long done, long all) {
    const std::lock_guard lock(FMutex);
    const qint64 now = FClock.elapsed();
    // FLastShown starts at 0, so the first line can appear as soon as one second has passed.
    if (now < 1000 || now - FLastShown < 200) return;
    FLastShown = now;
    const double seconds = now / 1000.0;
    // Assumes the remaining rows take as long as the finished ones: 25 of 100 rows in 10 s gives
    // 10 / 25 * 75 = 30 s left. Zero rows done would divide by zero, so it shows 0.
    const double left = done > 0 ? seconds / double(done) * double(all - done) : 0;
    // The carriage return goes back to the start of the line, and the trailing spaces cover the
    // tail of a slightly longer previous line.
    const QString line = QStringLiteral("\r%1 rows %2/%3  %4 s elapsed  %5 s left   ")
                             .arg(FLabel)
                             .arg(done)
                             .arg(all)
                             .arg(QString::number(seconds, 'f', 1), QString::number(left, 'f', 1));
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    FShown = true;
  }
  // Takes no lock, so call it only when no thread can still be in Show. The newline is needed only
  // if a line was drawn, so that later messages start on a fresh one.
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

}  // namespace

// Returns 0 when its frames are written, 1 on an error and StoppedStatus after a stop. Frames
// finished before a failure stay on disk.
int RenderFields(const TProgramOptions& Options) {
  try {
    const std::atomic<bool>& stop = CatchStopSignals();
    Analysis::TFieldRequest request;
    request.Indicator = *Options.Field;
    request.Steps = Options.Steps.value_or(kDefaultSteps);
    request.Width = Options.Size.width();
    request.Height = Options.Size.height();
    const MainPicture::TView view =
        Options.View ? *Options.View : MainPicture::FitView(MainPicture::DefaultView, Options.Size);
    request.XMin = view[0];
    request.XMax = view[1];
    request.YMin = view[2];
    request.YMax = view[3];
    request.Threads = Options.Threads;
    const bool values = IsFieldValuesFile(Options.Output);
    const bool terminal = isatty(STDERR_FILENO);

    // With Shard 1, Shards 3 and FrameCount 8 this renders frames 1, 4 and 7; a Shard at or past
    // FrameCount renders nothing and still returns 0.
    for (int frame = Options.Shard; frame < Options.FrameCount; frame += Options.Shards) {
      // Without a starting angle the current global angle is kept; either way the request reads it
      // back through GetAngle.
      if (Options.AngleFrom) SetAngle(FrameAngle(Options, frame));
      request.Alpha = GetAngle();
      const QString path = FrameFileName(Options.Output, frame);
      TFieldProgress progress(QString::fromLatin1(Analysis::IndicatorName(request.Indicator)));
      Analysis::TField field;
      const bool done =
          Analysis::ComputeField(request, field, &stop, {}, [&](long rowsDone, long all) {
            if (terminal) progress.Show(rowsDone, all);
          });
      progress.End();
      if (!done) {
        PrintError(QStringLiteral("stopped; the field being computed was not written"));
        return StoppedStatus;
      }
      if (values) {
        WriteNpyFloat32(path, field.Height, field.Width, field.Values.data());
      } else {
        // The range comes from this frame's finite values alone, so the scale can differ between
        // frames of a sweep.
        const ColourMaps::TColourScale scale = ColourMaps::IndicatorScale(
            request.Indicator, request.Steps,
            ColourMaps::FiniteRange(field.Values.data(), field.Values.size()));
        QImage picture = FieldPicture(field, scale, view, Options.Axes);
        // QImage reports a failed allocation by being null, so throwing here leads to the same
        // message as any other lack of memory.
        if (picture.isNull()) throw std::bad_alloc();
        if (Options.ManifoldArc &&
            !PaintManifoldsOfH(picture, view, request.Alpha, *Options.ManifoldArc, Options.Threads,
                               &stop)) {
          PrintError(QStringLiteral("stopped; the field being computed was not written"));
          return StoppedStatus;
        }
        // Painted after the manifolds, so the orbits lie over them.
        if (Options.Periodic &&
            !PaintPeriodicOrbits(picture, view, request.Alpha, (*Options.Periodic)[0],
                                 (*Options.Periodic)[1], Options.Threads, &stop,
                                 LegendRect(picture, scale))) {
          PrintError(QStringLiteral("stopped; the field being computed was not written"));
          return StoppedStatus;
        }
        WritePicture(picture, path);
      }
      // Replaces the live line when stderr is redirected. The number counts from 1 across the
      // whole sweep, not within the shard.
      if (Options.Sweep && !terminal)
        std::fprintf(stderr, "frame %d/%d %s\n", frame + 1, Options.FrameCount,
                     path.toLocal8Bit().constData());
    }
    return 0;
  } catch (const std::bad_alloc&) {
    // This handler must precede the std::exception one, which would otherwise catch bad_alloc as
    // well.
    PrintError(QStringLiteral("not enough memory for a %1x%2 field")
                   .arg(Options.Size.width())
                   .arg(Options.Size.height()));
    return 1;
  } catch (const std::exception& error) {
    PrintError(QString::fromLocal8Bit(error.what()));
    return 1;
  }
}
