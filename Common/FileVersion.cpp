/*
 * Finds the version that a program file carries in an ELF note. ReadFileVersion checks the
 * identification bytes, locates the section table through the header and loads one note section
 * after another for FindVersionNote; the first matching note ends the search. Numbers are decoded
 * in the file's own byte order, so files for other processors can be read too. A file that cannot
 * be read, or has no such note, gives a default TFileVersion.
 */
#include "FileVersion.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace {

constexpr std::uint32_t kSectionNote = 7;               // SHT_NOTE
constexpr std::uint64_t kLargestNoteSection = 1 << 20;  // larger ones are not ours

// Reading an ELF file whose every offset and size is checked against the file's length.
class TElfReader {
 public:
  // A missing file or a directory leaves the stream closed, which IsOpen reports; the error_code
  // overloads keep the file system calls from throwing.
  explicit TElfReader(const std::string& FileName) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(FileName, error)) return;
    FSize = std::filesystem::file_size(FileName, error);
    if (error) return;
    FFile.open(FileName, std::ios::binary);
  }

  bool IsOpen() const { return FFile.is_open(); }

  bool Contains(std::uint64_t Offset, std::uint64_t Count) const {
    // Offset + Count could wrap round: for a file of 100 bytes, 90 plus 2^64 - 50 gives 40 and
    // would pass. The subtraction cannot wrap once Offset is checked.
    return Offset <= FSize && Count <= FSize - Offset;
  }

  // Count bytes at Offset, or false when they are not all inside the file.
  bool Read(std::uint64_t Offset, std::uint64_t Count, unsigned char* Out) {
    if (!Contains(Offset, Count)) return false;
    // A failed read leaves its error flags set, and they would make the next seek fail.
    FFile.clear();
    FFile.seekg(static_cast<std::streamoff>(Offset));
    FFile.read(reinterpret_cast<char*>(Out), static_cast<std::streamsize>(Count));
    return FFile && FFile.gcount() == static_cast<std::streamsize>(Count);
  }

 private:
  std::ifstream FFile;
  std::uint64_t FSize = 0;
};

// An unsigned number of Size bytes (1..8) at P in the file's byte order.
std::uint64_t Unsigned(const unsigned char* P, int Size, bool BigEndian) {
  std::uint64_t value = 0;
  for (int i = 0; i < Size; ++i) {
    // Takes the most significant byte first: the little-endian bytes 34 12 are read as P[1], P[0]
    // and give 0x1234.
    const int k = BigEndian ? i : Size - 1 - i;
    value = value << 8 | P[k];
  }
  return value;
}

std::uint64_t AlignUp(std::uint64_t Value, std::uint64_t Alignment) {
  return (Value + Alignment - 1) / Alignment * Alignment;
}

// The version in a note section's contents, if one of its notes is ours.
std::optional<TFileVersion> FindVersionNote(const std::vector<unsigned char>& Notes,
                                            std::uint64_t Alignment, bool BigEndian) {
  constexpr std::uint64_t nameSize = sizeof FileVersionNoteName;  // with its terminating 0
  std::uint64_t pos = 0;
  // The size is tested first because the unsigned subtraction would wrap for fewer than 12 bytes.
  while (Notes.size() >= 12 && pos <= Notes.size() - 12) {
    const unsigned char* header = Notes.data() + pos;
    const std::uint64_t namesz = Unsigned(header, 4, BigEndian);
    const std::uint64_t descsz = Unsigned(header + 4, 4, BigEndian);
    const std::uint64_t type = Unsigned(header + 8, 4, BigEndian);
    const std::uint64_t name = pos + 12;
    const std::uint64_t desc = AlignUp(name + namesz, Alignment);
    if (desc > Notes.size() || descsz > Notes.size() - desc) break;
    if (namesz == nameSize && type == FileVersionNoteType && descsz == 8 &&
        std::memcmp(Notes.data() + name, FileVersionNoteName, nameSize) == 0) {
      const std::uint64_t ms = Unsigned(Notes.data() + desc, 4, BigEndian);
      const std::uint64_t ls = Unsigned(Notes.data() + desc + 4, 4, BigEndian);
      return TFileVersion{std::uint16_t(ms >> 16), std::uint16_t(ms & 0xFFFF),
                          std::uint16_t(ls >> 16), std::uint16_t(ls & 0xFFFF)};
    }
    // Each round moves on by at least the 12 header bytes, so the loop ends even when both sizes
    // are 0.
    pos = AlignUp(desc + descsz, Alignment);
  }
  return std::nullopt;
}

}  // namespace

TFileVersion ReadFileVersion(const std::string& FileName) {
  TElfReader file(FileName);
  if (!file.IsOpen()) return {};

  unsigned char ident[64] = {};
  if (!file.Read(0, 16, ident)) return {};
  if (std::memcmp(ident,
                  "\x7F"
                  "ELF",
                  4) != 0)
    return {};
  const bool is64 = ident[4] == 2;
  if (ident[4] != 1 && !is64) return {};
  if (ident[5] != 1 && ident[5] != 2) return {};
  const bool big = ident[5] == 2;

  // Where the section headers are: e_shoff, e_shentsize, e_shnum.
  const std::uint64_t headerSize = is64 ? 64 : 52;
  // The first 16 bytes told the class; now the whole header of that class is read into the same
  // buffer, which has room for the larger one.
  if (!file.Read(0, headerSize, ident)) return {};
  const std::uint64_t shoff =
      is64 ? Unsigned(ident + 0x28, 8, big) : Unsigned(ident + 0x20, 4, big);
  const std::uint64_t shentsize = Unsigned(ident + (is64 ? 0x3A : 0x2E), 2, big);
  std::uint64_t shnum = Unsigned(ident + (is64 ? 0x3C : 0x30), 2, big);
  const std::uint64_t minEntry = is64 ? 64 : 40;
  // Larger entries are accepted, but a smaller one would put the fields read below outside the
  // buffer.
  if (shoff == 0 || shentsize < minEntry) return {};

  std::vector<unsigned char> entry(shentsize);
  if (shnum == 0) {  // more than 0xFF00 sections: the count is section 0's sh_size
    if (!file.Read(shoff, shentsize, entry.data())) return {};
    shnum = is64 ? Unsigned(entry.data() + 0x20, 8, big) : Unsigned(entry.data() + 0x14, 4, big);
  }

  // A section table cut off by the end of the file means a truncated file.
  if (shnum > UINT64_MAX / shentsize || !file.Contains(shoff, shnum * shentsize)) return {};
  for (std::uint64_t i = 0; i < shnum; ++i) {
    if (!file.Read(shoff + i * shentsize, shentsize, entry.data())) return {};
    const unsigned char* e = entry.data();
    if (Unsigned(e + 4, 4, big) != kSectionNote) continue;
    const std::uint64_t offset = is64 ? Unsigned(e + 0x18, 8, big) : Unsigned(e + 0x10, 4, big);
    const std::uint64_t size = is64 ? Unsigned(e + 0x20, 8, big) : Unsigned(e + 0x14, 4, big);
    const std::uint64_t align = is64 ? Unsigned(e + 0x30, 8, big) : Unsigned(e + 0x20, 4, big);
    if (size > kLargestNoteSection) continue;
    std::vector<unsigned char> notes(size);
    if (!file.Read(offset, size, notes.data())) continue;
    // Alignments such as 0 and 1 are taken as 4, so AlignUp never divides by zero.
    if (auto version = FindVersionNote(notes, align == 8 ? 8 : 4, big)) return *version;
  }
  return {};
}

std::string FileVersionString(const std::string& FileName) {
  const TFileVersion v = ReadFileVersion(FileName);
  return std::to_string(v.Major) + "." + std::to_string(v.Minor) + "." + std::to_string(v.Release) +
         "." + std::to_string(v.Build);
}
