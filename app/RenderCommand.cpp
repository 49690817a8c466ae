#include "RenderCommand.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <cstdio>
#include <exception>
#include <future>

#include "FigureRenderer.h"
#include "HenonMap.h"
#include "MainPicture.h"
#include "PictureFile.h"
#include "Random.h"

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

// The options' picture; without a seed one is drawn, so that every frame of a sweep has the
// same colours.
TRenderSettings RenderSettings(const TProgramOptions& options) {
  TRenderSettings settings;
  settings.Length = options.Length.value_or(MainPicture::DefaultHighResLength);
  settings.Seed = options.Seed ? *options.Seed
                               : (static_cast<std::uint32_t>(RandomInt(65536)) << 16) |
                                     static_cast<std::uint32_t>(RandomInt(65536));
  settings.Threads = options.Threads;
  settings.Size = options.Size;
  settings.View =
      options.View ? *options.View : MainPicture::FitView(MainPicture::DefaultView, options.Size);
  settings.Axes = options.Axes;
  return settings;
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

}  // namespace

int RunRender(const TProgramOptions& Options) {
  try {
    TFigureRenderer renderer(RenderSettings(Options));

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
      if (Options.Sweep)
        ReportFrame(written, Options.FrameCount, writingPath, clock.elapsed() / 1000.0);
      return true;
    };

    for (int frame = 0; frame < Options.FrameCount; ++frame) {
      if (Options.AngleFrom) SetAngle(FrameAngle(Options, frame));
      QImage picture = renderer.Render();
      if (picture.isNull()) {
        finishWriting();
        PrintError(QStringLiteral("not enough memory for a %1x%2 picture")
                       .arg(Options.Size.width())
                       .arg(Options.Size.height()));
        return 1;
      }
      if (!finishWriting()) return 1;
      writingPath = FrameFileName(Options.Output, frame);
      writing = std::async(std::launch::async, SavePicture, std::move(picture), writingPath);
    }
    return finishWriting() ? 0 : 1;
  } catch (const std::exception& error) {
    PrintError(QStringLiteral("render failed: %1").arg(QString::fromLocal8Bit(error.what())));
    return 1;
  }
}
