#include "PictureFile.h"

#include <libdeflate.h>

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

namespace {

// QImageWriter's quality q gives PNG's zlib level (100 − q)·9/91: 80 is level 1.
constexpr int kPngQuality = 80;

// A PNG chunk: length, type, data, CRC of type and data.
void AppendChunk(QByteArray& Png, const char (&Type)[5], const unsigned char* Data,
                 std::size_t Size) {
  unsigned char word[4];
  qToBigEndian(static_cast<std::uint32_t>(Size), word);
  Png.append(reinterpret_cast<const char*>(word), 4);
  Png.append(Type, 4);
  Png.append(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
  std::uint32_t crc = libdeflate_crc32(0, Type, 4);
  if (Size > 0) crc = libdeflate_crc32(crc, Data, Size);  // a null Data would start it anew
  qToBigEndian(crc, word);
  Png.append(reinterpret_cast<const char*>(word), 4);
}

// The PNG file of an opaque 32-bit picture (RGB32: every pixel's top byte is ignored), as Qt
// writes it but for the compression: 8-bit RGB, the picture's resolution (pHYs), and its rows
// unfiltered and deflated at libdeflate's fastest level, which takes a third of the time of
// zlib's fastest level behind Qt's writer and gives smaller files for pictures that are
// mostly background. Any reader gives back the same pixels.
QByteArray OpaquePng(const QImage& Picture) {
  const int width = Picture.width(), height = Picture.height();
  const std::size_t row = 1 + 3 * std::size_t(width);  // the filter byte (none), then RGB
  const std::size_t rawSize = row * std::size_t(height);
  // Neither buffer is cleared first: every byte of the rows is written, and the compressor
  // writes only the front of its buffer, whose untouched rest takes no memory.
  std::unique_ptr<unsigned char[]> raw = std::make_unique_for_overwrite<unsigned char[]>(rawSize);
  for (int y = 0; y < height; ++y) {
    const auto* from = reinterpret_cast<const std::uint32_t*>(Picture.constScanLine(y));
    unsigned char* to = raw.get() + row * std::size_t(y);
    *to++ = 0;
    for (int x = 0; x < width; ++x, to += 3) {
      to[0] = static_cast<unsigned char>(from[x] >> 16);
      to[1] = static_cast<unsigned char>(from[x] >> 8);
      to[2] = static_cast<unsigned char>(from[x]);
    }
  }
  const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
      libdeflate_alloc_compressor(1), libdeflate_free_compressor);
  if (!compressor) throw std::bad_alloc();
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);
  std::unique_ptr<unsigned char[]> deflated =
      std::make_unique_for_overwrite<unsigned char[]>(bound);
  const std::size_t deflatedSize =
      libdeflate_zlib_compress(compressor.get(), raw.get(), rawSize, deflated.get(), bound);
  raw.reset();

  QByteArray png;
  png.reserve(static_cast<qsizetype>(deflatedSize + 1024));
  png.append("\x89PNG\r\n\x1a\n", 8);
  unsigned char header[13];
  qToBigEndian(static_cast<std::uint32_t>(width), header);
  qToBigEndian(static_cast<std::uint32_t>(height), header + 4);
  header[8] = 8;   // bits per sample
  header[9] = 2;   // RGB
  header[10] = 0;  // deflate
  header[11] = 0;  // the adaptive filters (each row says its own)
  header[12] = 0;  // not interlaced
  AppendChunk(png, "IHDR", header, sizeof header);
  if (Picture.dotsPerMeterX() > 0 && Picture.dotsPerMeterY() > 0) {
    unsigned char resolution[9];
    qToBigEndian(static_cast<std::uint32_t>(Picture.dotsPerMeterX()), resolution);
    qToBigEndian(static_cast<std::uint32_t>(Picture.dotsPerMeterY()), resolution + 4);
    resolution[8] = 1;  // per metre
    AppendChunk(png, "pHYs", resolution, sizeof resolution);
  }
  // Chunks of at most 1 GiB each: a chunk's length must stay below 2^31.
  constexpr std::size_t kChunk = std::size_t(1) << 30;
  for (std::size_t at = 0; at < deflatedSize; at += kChunk)
    AppendChunk(png, "IDAT", deflated.get() + at, std::min(kChunk, deflatedSize - at));
  AppendChunk(png, "IEND", nullptr, 0);
  return png;
}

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

QString FileFailureReason(const QFileDevice& File, int Errno) {
  if (Errno != 0) return QString::fromLocal8Bit(std::strerror(Errno));
  return File.errorString();
}

QByteArray PictureFileBytes(const QImage& Picture, const QByteArray& Format) {
  if (Format == "PNG" && Picture.format() == QImage::Format_RGB32) return OpaquePng(Picture);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, Format);
  if (Format == "PNG") writer.setQuality(kPngQuality);
  return writer.write(Picture) ? bytes : QByteArray();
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
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) WriteFailed(FileName, FileFailureReason(file, errno));
  if (PictureFormatOf(FileName) == "PNG" && Picture.format() == QImage::Format_RGB32) {
    const QByteArray png = OpaquePng(Picture);
    errno = 0;
    if (file.write(png) != png.size()) {
      const QString reason = FileFailureReason(file, errno);
      file.cancelWriting();
      WriteFailed(FileName, reason);
    }
    errno = 0;
    if (!file.commit()) WriteFailed(FileName, FileFailureReason(file, errno));
    return;
  }
  QImageWriter writer(&file, PictureFormatOf(FileName));
  // PNG at zlib's fastest level (the writer's quality 80): the pictures are mostly background
  // and a scatter of points, so the file grows by about a tenth while the encoding, which was
  // more than half of a render's time, takes half as long.
  if (PictureFormatOf(FileName) == "PNG") writer.setQuality(kPngQuality);
  errno = 0;
  if (!writer.write(Picture)) {
    const QString reason = file.error() != QFileDevice::NoError ? FileFailureReason(file, errno)
                                                                : writer.errorString();
    file.cancelWriting();
    WriteFailed(FileName, reason);
  }
  errno = 0;
  if (!file.commit()) WriteFailed(FileName, FileFailureReason(file, errno));
}
