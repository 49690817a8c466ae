#include "MergeCommand.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>

#include "DeepPicture.h"
#include "NpzArchive.h"
#include "PartFile.h"
#include "PartMerge.h"
#include "PictureFile.h"
#include "RenderCommand.h"
#include "SceneLimits.h"

namespace {

constexpr int kRefused = 2;

void PrintError(const QString& message) {
  std::fprintf(stderr, "quadrelle: %s\n", message.toLocal8Bit().constData());
  std::fflush(stderr);
}

int Stopped() {
  PrintError(QStringLiteral("stopped; nothing was written"));
  return StoppedStatus;
}

// Why the picture of a part of parameters P cannot be merged into Output, or nothing.
QString MergeRefusal(const TDeepParams& P, const QString& Output) {
  if (std::uint64_t(P.Width) * std::uint64_t(P.Height) * 4 > SceneLimits::MaxPictureBytes)
    return QStringLiteral(
               "the parts make a %1x%2 picture, above the limit of %3 MiB of 32-bit pixels")
        .arg(P.Width)
        .arg(P.Height)
        .arg(SceneLimits::MaxPictureBytes >> 20);
  if (PictureFormatOf(Output) == "PNG" && std::max(P.Width, P.Height) > SceneLimits::MaxPngSide)
    return QStringLiteral(
               "the parts make a %1x%2 picture, with a side above %3 pixels, the most a PNG file "
               "holds for its readers (write .bmp instead)")
        .arg(P.Width)
        .arg(P.Height)
        .arg(SceneLimits::MaxPngSide);
  return QString();
}

}  // namespace

int RunMerge(const TProgramOptions& Options) {
  const std::atomic<bool>& stop = CatchStopSignals();
  TDeepPart whole;
  try {
    // The picture each part declares must fit the limits and the output's format before any
    // of the parts' arrays is read (parts of different sizes are refused by the merger).
    for (const QString& path : Options.Parts) {
      const QString refusal =
          MergeRefusal(ReadDeepPartParams(QFile::encodeName(path).toStdString()), Options.Output);
      if (!refusal.isEmpty()) {
        PrintError(refusal);
        return kRefused;
      }
    }
    TDeepPartMerger merger;
    for (const QString& path : Options.Parts) {
      if (stop.load()) return Stopped();
      // A large part is read a piece at a time, a stop noticed between pieces.
      merger.Add(ReadDeepPart(QFile::encodeName(path).toStdString(), &stop), path.toStdString());
    }
    if (stop.load()) return Stopped();
    whole = merger.Result();
  } catch (const EReadStopped&) {
    return Stopped();
  } catch (const std::bad_alloc&) {
    PrintError(QStringLiteral("not enough memory to merge the parts"));
    return 1;
  } catch (const std::exception& error) {
    // A part that cannot be read, or parts that do not make one picture.
    PrintError(QString::fromLocal8Bit(error.what()));
    return kRefused;
  }
  const QImage picture = DeepPicture(whole, Options.Axes, nullptr, &stop);
  if (picture.isNull()) {
    PrintError(QStringLiteral("not enough memory for a %1x%2 picture")
                   .arg(whole.Params.Width)
                   .arg(whole.Params.Height));
    return 1;
  }
  if (stop.load()) return Stopped();
  try {
    WritePicture(picture, Options.Output, &stop);
  } catch (const EWriteStopped&) {
    return Stopped();
  } catch (const std::exception& error) {
    PrintError(QString::fromLocal8Bit(error.what()));
    return 1;
  }
  return 0;
}
