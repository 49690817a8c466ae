#include "PictureFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <stdexcept>

namespace {

// QImageWriter's quality q gives PNG's zlib level (100 − q)·9/91: 80 is level 1.
constexpr int kPngQuality = 80;

[[noreturn]] void WriteFailed(const QString& FileName, const QString& Reason) {
  throw std::runtime_error(PictureWriteError(FileName, Reason).toStdString());
}

}  // namespace

QString PictureFileTypes() { return QStringLiteral(".bmp or .png"); }

QByteArray PictureFormatOf(const QString& FileName) {
  const QString suffix = QFileInfo(FileName).suffix().toLower();
  if (suffix == QLatin1String("bmp")) return "BMP";
  if (suffix == QLatin1String("png")) return "PNG";
  return QByteArray();
}

QString PictureWriteError(const QString& FileName, const QString& Reason) {
  return QStringLiteral("Cannot write the file \"%1\": %2")
      .arg(QDir::toNativeSeparators(FileName), Reason);
}

QString PictureNameError(const QString& FileName) {
  if (!PictureFormatOf(FileName).isEmpty()) return QString();
  return PictureWriteError(FileName,
                           QStringLiteral("the name must end in %1.").arg(PictureFileTypes()));
}

void WritePicture(const QImage& Picture, const QString& FileName) {
  const QString nameError = PictureNameError(FileName);
  if (!nameError.isEmpty()) throw std::runtime_error(nameError.toStdString());
  if (Picture.isNull() || Picture.width() <= 0 || Picture.height() <= 0)
    WriteFailed(FileName, QStringLiteral("the picture is empty (no pixels)."));
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) WriteFailed(FileName, file.errorString());
  QImageWriter writer(&file, PictureFormatOf(FileName));
  // PNG at zlib's fastest level (the writer's quality 80): the pictures are mostly background
  // and a scatter of points, so the file grows by about a tenth while the encoding, which was
  // more than half of a render's time, takes half as long.
  if (PictureFormatOf(FileName) == "PNG") writer.setQuality(kPngQuality);
  if (!writer.write(Picture)) {
    const QString reason =
        file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
    file.cancelWriting();
    WriteFailed(FileName, reason);
  }
  if (!file.commit()) WriteFailed(FileName, file.errorString());
}
