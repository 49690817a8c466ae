/*
 * Builds the NumPy header and writes float arrays through QSaveFile, whose target is replaced only
 * on commit.
 */
#include "NpyFile.h"

#include <QSaveFile>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <stdexcept>
#include <string>

#include "PictureFile.h"

static_assert(std::endian::native == std::endian::little, "the file holds little-endian floats");

namespace {

[[noreturn]] void WriteFailed(const QString& fileName, const QString& reason) {
  throw std::runtime_error(PictureWriteError(fileName, reason).toStdString());
}

}  // namespace

std::string NpyPreamble(const std::string& Descr, const std::string& Shape,
                        std::size_t MinimumSize) {
  std::string dict = "{'descr': " + Descr + ", 'fortran_order': False, 'shape': " + Shape + ", }";
  const std::size_t fixed = 10;  // magic 6, version 2, length 2
  // Rounds the whole preamble up to a multiple of 64. For '<f4' and shape (2, 3) the dictionary
  // has 59 characters; 10 + 59 + 1 = 70 becomes 128, filled with 58 spaces before the newline.
  const std::size_t total = (std::max(fixed + dict.size() + 1, MinimumSize) + 63) / 64 * 64;
  dict.append(total - fixed - dict.size() - 1, ' ');
  dict.push_back('\n');
  // The length is given because the literal ends in a zero byte, which would otherwise be dropped.
  // The dictionary's length follows in two bytes, low one first, so it must stay below 65536.
  std::string preamble("\x93NUMPY\x01\x00", 8);
  preamble.push_back(char(dict.size() & 0xFF));
  preamble.push_back(char(dict.size() >> 8));
  return preamble + dict;
}

void WriteNpyFloat32(const QString& FileName, int Rows, int Cols, const float* Values) {
  QSaveFile file(FileName);
  // Cleared before each file operation so that a reason reported afterwards does not come from an
  // earlier failure.
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) WriteFailed(FileName, FileFailureReason(file, errno));
  const std::string preamble =
      NpyPreamble("'<f4'", "(" + std::to_string(Rows) + ", " + std::to_string(Cols) + ")");
  const qint64 bytes = qint64(Rows) * qint64(Cols) * qint64(sizeof(float));
  errno = 0;
  if (file.write(preamble.data(), qint64(preamble.size())) != qint64(preamble.size()) ||
      file.write(reinterpret_cast<const char*>(Values), bytes) != bytes) {
    // Taken before cancelWriting, which could disturb the error state.
    const QString reason = FileFailureReason(file, errno);
    file.cancelWriting();
    WriteFailed(FileName, reason);
  }
  errno = 0;
  if (!file.commit()) WriteFailed(FileName, FileFailureReason(file, errno));
}
