/*
 * Turns orbit points into records or text lines, collects them in a string buffer and passes that
 * to a QSaveFile about a mebibyte at a time. The set writer and the picked-orbit CSV share the
 * same buffered file class; callers append to its buffer directly and then let it decide whether
 * to flush. A .npy file starts with a header for zero points, which Commit overwrites once the
 * count is known. Nothing reaches the target unless Commit runs last.
 */
#include "PointExport.h"

#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

#include "FramePixel.h"
#include "NpyFile.h"
#include "PictureFile.h"

// Add copies the numbers' bytes straight from memory, while the .npy header declares them
// little-endian ('<f8', '<u4').
static_assert(std::endian::native == std::endian::little, "the records are written as stored");

namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// std::to_chars ignores the locale, so the decimal point cannot turn into a comma and split a CSV
// field. With at most 21 digits, a sign, a point and an exponent, the text fits well within 64
// characters, so the result's error code is not looked at.
template <typename T>
void AppendNumber(std::string& out, T value, int digits) {
  char text[64];
  const std::to_chars_result result =
      std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
  out.append(text, result.ptr);
}

}  // namespace

// A file written through QSaveFile a buffer at a time; nothing replaces the target until
// Commit, and a failure throws with the file's name and the reason.
class TPointFileWriter::TFile {
 public:
  explicit TFile(const QString& fileName) : FName(fileName), FFile(fileName) {
    // FileFailureReason prefers a nonzero errno to Qt's own message, so errno is cleared before
    // each file operation; a stale value would name the wrong cause.
    errno = 0;
    if (!FFile.open(QIODevice::WriteOnly)) Fail(FileFailureReason(FFile, errno));
    // The flush test comes after an append, so the buffer passes the threshold by up to one
    // record; the spare room avoids a reallocation for that.
    FBuffer.reserve(kFlushBytes + 4096);
  }
  std::string& Buffer() { return FBuffer; }
  // Writes the buffer out once it is full enough.
  void MaybeFlush() {
    if (FBuffer.size() >= kFlushBytes) Flush();
  }
  // Writes Bytes over the start of the file (after what is buffered).
  void Overwrite(const std::string& bytes) {
    // Buffered records must go out at the current position first, or they would be lost when the
    // buffer is reused for the new start.
    Flush();
    const qint64 end = FFile.pos();
    errno = 0;
    if (!FFile.seek(0)) Fail(FileFailureReason(FFile, errno));
    FBuffer = bytes;
    Flush();
    errno = 0;
    if (!FFile.seek(end)) Fail(FileFailureReason(FFile, errno));
  }
  void Commit() {
    Flush();
    errno = 0;
    if (!FFile.commit()) Fail(FileFailureReason(FFile, errno));
  }

 private:
  void Flush() {
    if (FBuffer.empty()) return;
    errno = 0;
    if (FFile.write(FBuffer.data(), qint64(FBuffer.size())) != qint64(FBuffer.size())) {
      // The reason is taken before cancelWriting, which could change the errors it is read from.
      const QString reason = FileFailureReason(FFile, errno);
      FFile.cancelWriting();
      Fail(reason);
    }
    FBuffer.clear();
  }
  [[noreturn]] void Fail(const QString& reason) {
    throw std::runtime_error(PictureWriteError(FName, reason).toStdString());
  }

  QString FName;
  QSaveFile FFile;
  std::string FBuffer;
};

TPointFileKind PointFileKindOf(const QString& FileName) {
  const QString suffix = QFileInfo(FileName).suffix().toLower();
  if (suffix == QLatin1String("npy")) return TPointFileKind::Npy;
  if (suffix == QLatin1String("csv")) return TPointFileKind::Csv;
  return TPointFileKind::Unknown;
}

std::uint32_t PointColour(TKvR C) { return ColorToPixel(ColorOfReal(C)) & 0xFFFFFFu; }

std::string ExtendedText(TKvR Value) {
  std::string text;
  AppendNumber(text, Value, 21);
  return text;
}

std::string DoubleText(double Value) {
  std::string text;
  AppendNumber(text, Value, 17);
  return text;
}

std::string PointsNpyPreamble(std::uint64_t Count) {
  // Of one length whatever the count: the header is written again once the count is known.
  const char* descr = "[('x', '<f8'), ('y', '<f8'), ('colour', '<u4'), ('orbit', '<u4')]";
  // Sized for the widest possible count (20 digits), so a header for 0 points and one for 5000000
  // take the same number of bytes.
  const std::size_t size = NpyPreamble(descr, "(" + std::to_string(UINT64_MAX) + ",)").size();
  return NpyPreamble(descr, "(" + std::to_string(Count) + ",)", size);
}

void WritePickedOrbitsCsv(const QString& FileName, const std::vector<TPickedOrbit>& Orbits) {
  TPointFileWriter::TFile file(FileName);
  std::string& out = file.Buffer();
  out += "orbit,step,x,y\n";
  auto line = [&out](std::size_t orbit, std::size_t step, TKvR x, TKvR y) {
    out += std::to_string(orbit);
    out += ',';
    out += std::to_string(step);
    out += ',';
    AppendNumber(out, x, 21);
    out += ',';
    AppendNumber(out, y, 21);
    out += '\n';
  };
  for (std::size_t k = 0; k < Orbits.size(); ++k) {
    const TPickedOrbit& orbit = Orbits[k];
    line(k, 0, orbit.Start.X, orbit.Start.Y);
    const TKvRealVectorList& images = orbit.Orbit.RealVectors;
    // Step 0 is the start itself, so image i is written as step i + 1.
    for (std::size_t i = 0; i < images.size(); ++i) {
      line(k, i + 1, images.Element(i, 0), images.Element(i, 1));
      file.MaybeFlush();
    }
  }
  file.Commit();
}

TPointFileWriter::TPointFileWriter(const QString& FileName) : FKind(PointFileKindOf(FileName)) {
  // Checked before the file object exists, so a refused name creates no temporary file.
  if (FKind == TPointFileKind::Unknown)
    throw std::invalid_argument("points are written as .npy or .csv");
  FFile = std::make_unique<TFile>(FileName);
  // The .npy header is written again with the count once it is known (of the same length).
  FFile->Buffer() += FKind == TPointFileKind::Npy ? PointsNpyPreamble(0) : "x,y,colour,orbit\n";
}

// Defined here because TFile is an incomplete type in the header, where unique_ptr could not
// delete it.
TPointFileWriter::~TPointFileWriter() = default;

void TPointFileWriter::Add(double X, double Y, std::uint32_t Colour, std::uint32_t Orbit) {
  std::string& out = FFile->Buffer();
  if (FKind == TPointFileKind::Npy) {
    // Packed at offsets 0, 8, 16 and 20, matching the header's dtype field for field. In CSV the
    // colour is decimal: red, 0xFF0000, becomes 16711680.
    char record[24];
    std::memcpy(record, &X, 8);
    std::memcpy(record + 8, &Y, 8);
    std::memcpy(record + 16, &Colour, 4);
    std::memcpy(record + 20, &Orbit, 4);
    out.append(record, sizeof record);
  } else {
    AppendNumber(out, X, 17);
    out += ',';
    AppendNumber(out, Y, 17);
    out += ',';
    out += std::to_string(Colour);
    out += ',';
    out += std::to_string(Orbit);
    out += '\n';
  }
  ++FCount;
  FFile->MaybeFlush();
}

void TPointFileWriter::AddRange(const TKvRealVectorList& Points, std::size_t First,
                                std::size_t Last, std::uint32_t Orbit) {
  const TKvRealVectorList::Record* records = Points.Records();
  for (std::size_t i = First; i < Last; ++i) {
    const TKvRealVectorList::Record& r = records[i];
    if (TKvRealVectorList::IsCompactRecord(r)) {
      Add(r.v[0], r.v[1], PointColour(r.v[2]), Orbit);
    } else {
      const std::size_t length = Points.Length(i);
      // A skipped entry does not raise FCount, so the header's count matches the records written,
      // not Points.size().
      if (length < 2) continue;
      Add(double(Points.Element(i, 0)), double(Points.Element(i, 1)),
          length >= 3 ? PointColour(Points.Element(i, 2)) : 0u, Orbit);
    }
  }
}

void TPointFileWriter::AddSet(const TKvRealVectorList& Points, std::uint32_t Orbit) {
  AddRange(Points, 0, Points.size(), Orbit);
}

void TPointFileWriter::AddOrbits(const TKvRealVectorList& Points, const TOrbitEnds& Ends) {
  CheckOrbitEnds(Points, Ends);
  // Equal neighbouring ends mean an empty orbit that still uses up its number: ends 3, 3, 5 give
  // records 0–2 to orbit 0, none to orbit 1 and 3–4 to orbit 2.
  std::size_t first = 0;
  for (std::size_t k = 0; k < Ends.size(); ++k) {
    AddRange(Points, first, Ends[k], std::uint32_t(k));
    first = Ends[k];
  }
}

void TPointFileWriter::Commit() {
  if (FKind == TPointFileKind::Npy) {
    const std::string preamble = PointsNpyPreamble(FCount);
    // A header of another length would overwrite the first records or leave a gap before them.
    if (preamble.size() != PointsNpyPreamble(0).size())
      throw std::length_error("too many points for one .npy file");
    FFile->Overwrite(preamble);
  }
  FFile->Commit();
}

void CheckOrbitEnds(const TKvRealVectorList& Points, const TOrbitEnds& Ends) {
  // The size limit keeps each orbit index within the uint32 field. No ends at all are accepted
  // only for an empty set.
  if (Ends.size() > std::size_t(UINT32_MAX) || !std::is_sorted(Ends.begin(), Ends.end()) ||
      (Ends.empty() ? Points.size() != 0 : Ends.back() != Points.size()))
    throw std::invalid_argument("the orbit ends do not divide the set");
}

void WritePoints(const QString& FileName, const TKvRealVectorList& Points, const TOrbitEnds& Ends) {
  CheckOrbitEnds(Points, Ends);
  TPointFileWriter writer(FileName);
  writer.AddOrbits(Points, Ends);
  writer.Commit();
}
