#include "PictureFile.h"

#include <libdeflate.h>
#include <zlib.h>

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
// unfiltered and deflated by zlib at its fastest level, written to Out a band of rows at a
// time (a few MiB: the picture is never held twice, and a stop is seen between bands). Any
// reader gives back the same pixels. False when Out refused bytes; EWriteStopped when Stop
// turned true (Out then holds a part of the file).
bool WriteOpaquePng(const QImage& Picture, QIODevice& Out, const std::atomic<bool>* Stop) {
  const int width = Picture.width(), height = Picture.height();
  const std::size_t row = 1 + 3 * std::size_t(width);  // the filter byte (none), then RGB
  constexpr std::size_t kBandBytes = std::size_t(2) << 20;
  const int bandRows =
      int(std::clamp<std::size_t>(kBandBytes / row, 1, std::size_t(std::max(height, 1))));
  QByteArray png;
  auto flush = [&] {
    const bool written = Out.write(png) == png.size();
    png.clear();
    return written;
  };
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
  if (!flush()) return false;

  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) throw std::bad_alloc();
  const std::unique_ptr<z_stream, int (*)(z_stream*)> stream(&z, deflateEnd);
  // Each IDAT chunk holds what one fill of the buffer took.
  constexpr std::size_t kChunk = std::size_t(1) << 20;
  const std::unique_ptr<unsigned char[]> deflated =
      std::make_unique_for_overwrite<unsigned char[]>(kChunk);
  const std::unique_ptr<unsigned char[]> band =
      std::make_unique_for_overwrite<unsigned char[]>(row * std::size_t(bandRows));
  for (int first = 0;; first += bandRows) {
    if (Stop && Stop->load(std::memory_order_relaxed)) throw EWriteStopped();
    const int rows = std::max(0, std::min(bandRows, height - first));
    for (int y = 0; y < rows; ++y) {
      const auto* from = reinterpret_cast<const std::uint32_t*>(Picture.constScanLine(first + y));
      unsigned char* to = band.get() + row * std::size_t(y);
      *to++ = 0;
      for (int x = 0; x < width; ++x, to += 3) {
        to[0] = static_cast<unsigned char>(from[x] >> 16);
        to[1] = static_cast<unsigned char>(from[x] >> 8);
        to[2] = static_cast<unsigned char>(from[x]);
      }
    }
    const bool last = first + rows == height;
    z.next_in = band.get();
    z.avail_in = static_cast<uInt>(row * std::size_t(rows));
    int status = Z_OK;
    do {
      z.next_out = deflated.get();
      z.avail_out = static_cast<uInt>(kChunk);
      status = deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
      if (status == Z_STREAM_ERROR) throw std::runtime_error("the PNG encoder failed");
      const std::size_t made = kChunk - z.avail_out;
      if (made > 0) {
        AppendChunk(png, "IDAT", deflated.get(), made);
        if (!flush()) return false;
      }
    } while (z.avail_out == 0 || (last && status != Z_STREAM_END));
    if (last) break;
  }
  AppendChunk(png, "IEND", nullptr, 0);
  return flush();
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
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (Format == "PNG" && Picture.format() == QImage::Format_RGB32)
    return WriteOpaquePng(Picture, buffer, nullptr) ? bytes : QByteArray();
  QImageWriter writer(&buffer, Format);
  if (Format == "PNG") writer.setQuality(kPngQuality);
  return writer.write(Picture) ? bytes : QByteArray();
}

QString PictureNameError(const QString& FileName) {
  if (!PictureFormatOf(FileName).isEmpty()) return QString();
  return PictureWriteError(FileName,
                           QStringLiteral("the name must end in %1.").arg(PictureFileTypes()));
}

void WritePicture(const QImage& Picture, const QString& FileName, const std::atomic<bool>* Stop) {
  const QString nameError = PictureNameError(FileName);
  if (!nameError.isEmpty()) throw std::runtime_error(nameError.toStdString());
  if (Picture.isNull() || Picture.width() <= 0 || Picture.height() <= 0)
    WriteFailed(FileName, QStringLiteral("the picture is empty (no pixels)."));
  QSaveFile file(FileName);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) WriteFailed(FileName, FileFailureReason(file, errno));
  if (PictureFormatOf(FileName) == "PNG" && Picture.format() == QImage::Format_RGB32) {
    errno = 0;
    bool written = false;
    try {
      written = WriteOpaquePng(Picture, file, Stop);
    } catch (...) {
      file.cancelWriting();  // the temporary file goes, the target stays as it was
      throw;
    }
    if (!written) {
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
