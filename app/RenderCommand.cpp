#include "RenderCommand.h"

#include <unistd.h>

#include <QElapsedTimer>
#include <QImageWriter>
#include <QSaveFile>
#include <cstdio>
#include <exception>
#include <future>

#include "FigureRenderer.h"
#include "HenonMap.h"
#include "OrbitGen.h"
#include "Random.h"

namespace {

constexpr int kDefaultLength = 2000;

void PrintError(const QString& message) {
  std::fprintf(stderr, "quadrelle: %s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
}

// Writes Picture to Path through a temporary file that replaces Path only when complete; the
// error, or an empty string.
QString SavePicture(const QImage& picture, const QString& path, const QByteArray& format) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly))
    return QStringLiteral("cannot write '%1': %2").arg(path, file.errorString());
  QImageWriter writer(&file, format);
  if (!writer.write(picture)) {
    file.cancelWriting();
    return QStringLiteral("cannot write '%1': %2").arg(path, writer.errorString());
  }
  if (!file.commit()) return QStringLiteral("cannot write '%1': %2").arg(path, file.errorString());
  return QString();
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
    SetOrbitGenThreads(Options.Threads);
    // Without a seed one is drawn, so that every frame of a sweep has the same colours.
    const std::uint32_t seed = Options.Seed ? *Options.Seed
                                            : (static_cast<std::uint32_t>(RandomInt(65536)) << 16) |
                                                  static_cast<std::uint32_t>(RandomInt(65536));
    const int length = Options.Length.value_or(kDefaultLength);
    const std::array<TKvR, 4> view =
        Options.View ? *Options.View : TFigureRenderer::DefaultView(Options.Size);
    TFigureRenderer renderer(Options.Axes);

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
      QImage picture = renderer.Render(length, seed, view, Options.Size);
      if (picture.isNull()) {
        finishWriting();
        PrintError(QStringLiteral("not enough memory for a %1x%2 picture")
                       .arg(Options.Size.width())
                       .arg(Options.Size.height()));
        return 1;
      }
      if (!finishWriting()) return 1;
      writingPath = FrameFileName(Options.Output, frame);
      writing = std::async(std::launch::async, SavePicture, std::move(picture), writingPath,
                           Options.Format);
    }
    return finishWriting() ? 0 : 1;
  } catch (const std::exception& error) {
    PrintError(QStringLiteral("render failed: %1").arg(QString::fromLocal8Bit(error.what())));
    return 1;
  }
}
