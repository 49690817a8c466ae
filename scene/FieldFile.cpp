/*
 * Writes an indicator field for NumPy, choosing the format by the name's extension. A .npy goes
 * straight to WriteNpyFloat32, while WriteNpz adds small arrays for the facts, each built as a
 * preamble followed by raw bytes.
 */
#include "FieldFile.h"

#include <QFile>
#include <QFileInfo>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "NpyFile.h"
#include "NpzArchive.h"
#include "PictureFile.h"

static_assert(std::endian::native == std::endian::little, "the values are written as they lie");

namespace {

// Copies the object's bytes as they are, so callers first convert to the exact type named in the
// preamble, such as double for '<f8'.
template <typename T>
void AppendRaw(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A 0-d unicode array of Text (ASCII): UCS-4, one little-endian code a character.
std::string NpyText(const std::string& text) {
  // "fli" becomes '<U3' with 12 bytes of data.
  std::string out = NpyPreamble("'<U" + std::to_string(text.size()) + "'", "()");
  for (const char c : text) AppendRaw(out, std::uint32_t(static_cast<unsigned char>(c)));
  return out;
}

void WriteNpz(const QString& fileName, const Analysis::TField& field, const TFieldFacts& facts) {
  std::string fields = NpyPreamble("'<f8'", "(4,)");
  for (const TKvR edge : facts.View) AppendRaw(fields, double(edge));
  std::string angle = NpyPreamble("'<f8'", "()");
  AppendRaw(angle, facts.Angle);
  std::string steps = NpyPreamble("'<i8'", "()");
  AppendRaw(steps, std::int64_t(facts.Steps));

  // The temporary lies beside the target, so the rename stays within one directory.
  const std::string target = QFile::encodeName(fileName).toStdString();
  const std::string temporary = target + ".part-tmp";
  try {
    TNpzWriter writer(temporary);
    writer.AddArray("field.npy", "<f4", sizeof(float), std::size_t(field.Height),
                    std::size_t(field.Width), field.Values.data());
    writer.AddBytes("view.npy", fields);
    writer.AddBytes("angle.npy", angle);
    writer.AddBytes("steps.npy", steps);
    writer.AddBytes("indicator.npy", NpyText(Analysis::IndicatorName(facts.Indicator)));
    writer.Finish();
  } catch (const std::exception& error) {
    // Whatever fails, the partial file is removed and the error is raised again in the common
    // wording; an existing target is untouched.
    std::remove(temporary.c_str());
    throw std::runtime_error(
        PictureWriteError(fileName, QString::fromLocal8Bit(error.what())).toStdString());
  }
  // Reached only after Finish has succeeded and the writer has gone out of scope.
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    throw std::runtime_error(
        PictureWriteError(fileName, QStringLiteral("cannot replace the file")).toStdString());
  }
}

}  // namespace

bool IsFieldFileName(const QString& FileName) {
  // Only the part after the last dot counts, so "map.v2.NPZ" is accepted.
  const QString suffix = QFileInfo(FileName).suffix().toLower();
  return suffix == QLatin1String("npy") || suffix == QLatin1String("npz");
}

void WriteFieldFile(const QString& FileName, const Analysis::TField& Field,
                    const TFieldFacts& Facts) {
  // Checked before a file is opened, because the writers read Height × Width values from a bare
  // pointer. The factors are widened first so that the product is not formed in int.
  if (std::size_t(Field.Width) * std::size_t(Field.Height) != Field.Values.size())
    throw std::invalid_argument("the field's values do not fill its size");
  const QString suffix = QFileInfo(FileName).suffix().toLower();
  if (suffix == QLatin1String("npy"))
    WriteNpyFloat32(FileName, Field.Height, Field.Width, Field.Values.data());
  else if (suffix == QLatin1String("npz"))
    WriteNpz(FileName, Field, Facts);
  else
    throw std::invalid_argument("a field is written as .npy or .npz");
}
