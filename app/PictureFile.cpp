/*
 * Encodes a picture through QImageWriter into a QSaveFile and commits it as the last step; each
 * failure on the way ends in WriteFailed, which throws.
 */
#include "PictureFile.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <stdexcept>

namespace {

[[noreturn]] void WriteFailed(const QString& FileName, const QString& Reason) {
  throw std::runtime_error(QStringLiteral("Cannot write the file \"%1\": %2")
                               .arg(QDir::toNativeSeparators(FileName), Reason)
                               .toStdString());
}

}  // namespace

void WritePicture(const QImage& Picture, const QString& FileName, const QByteArray& Format) {
  if (Picture.isNull() || Picture.width() <= 0 || Picture.height() <= 0)
    WriteFailed(FileName, QStringLiteral("the picture is empty (no pixels)."));
  QSaveFile file(FileName);
  if (!file.open(QIODevice::WriteOnly)) WriteFailed(FileName, file.errorString());
  QImageWriter writer(&file, Format);
  if (!writer.write(Picture)) {
    // The reason is read before cancelWriting, which sets an error of its own on the file. A
    // device error comes first, as it is closer to the cause than the writer's.
    const QString reason =
        file.error() != QFileDevice::NoError ? file.errorString() : writer.errorString();
    file.cancelWriting();
    WriteFailed(FileName, reason);
  }
  if (!file.commit()) WriteFailed(FileName, file.errorString());
}
