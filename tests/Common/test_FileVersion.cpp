// The version note of a program file, read from this test program (which carries the
// project's version like the program does) and from damaged copies of it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "FileVersion.h"

namespace {

namespace fs = std::filesystem;
using TBytes = std::vector<unsigned char>;

// The link is resolved by the Linux kernel's view of the process, so the path holds whatever
// directory or name the test was started with.
const std::string SelfPath = fs::read_symlink("/proc/self/exe").string();

// A file that cannot be opened gives an empty vector, not an error.
TBytes ReadAll(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(in), {});
}

// A file of its own for each case, removed afterwards.
class TTempFile {
 public:
  // The process id keeps parallel test runs apart, and the counter keeps files within one run
  // apart.
  explicit TTempFile(const TBytes& Bytes)
      : FPath((fs::temp_directory_path() /
               ("quadrelle_version_" + std::to_string(::getpid()) + "_" + std::to_string(++FCount)))
                  .string()) {
    // The stream is local, so it is flushed and closed when the constructor ends, before a test
    // passes Path to the reader.
    std::ofstream out(FPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
  }
  ~TTempFile() { fs::remove(FPath); }
  const std::string& Path() const { return FPath; }

 private:
  static inline int FCount = 0;
  std::string FPath;
};

// Where the version note's header starts: namesz 10, descsz 8, type, "Quadrelle".
std::size_t NoteOffset(const TBytes& Elf) {
  // The 22 bytes are three 4-byte little-endian fields, 12 in all, and the 10 bytes of the name
  // with its terminating zero.
  unsigned char pattern[22] = {10, 0, 0, 0, 8, 0, 0, 0, FileVersionNoteType, 0, 0, 0};
  std::memcpy(pattern + 12, FileVersionNoteName, sizeof FileVersionNoteName);
  // Note headers are aligned to 4 bytes, hence the step. Adding the pattern size to i, rather than
  // subtracting it from the file size, keeps a file shorter than the pattern from wrapping below
  // zero.
  for (std::size_t i = 0; i + sizeof pattern <= Elf.size(); i += 4)
    if (std::memcmp(Elf.data() + i, pattern, sizeof pattern) == 0) return i;
  // Zero can stand for "not found" because an ELF file starts with its magic bytes, never with a
  // note.
  return 0;
}

// Callers name T explicitly, since it sets how many bytes are overwritten. The copy works at
// unaligned offsets, writes in the byte order of the machine, and needs Offset + sizeof(T) to lie
// within Elf.
template <typename T>
void Put(TBytes& Elf, std::size_t Offset, T Value) {
  std::memcpy(Elf.data() + Offset, &Value, sizeof Value);
}

// The expected numbers are written out here, so they must change together with the project's
// version.
TEST(FileVersion, OfTheProgramFileIsTheProjectVersion) {
  EXPECT_EQ(ReadFileVersion(SelfPath), (TFileVersion{1, 0, 0, 0}));
  EXPECT_EQ(FileVersionString(SelfPath), "1.0.0.0");
}

TEST(FileVersion, OfAnUnreadableOrNonElfFileIsZero) {
  EXPECT_EQ(FileVersionString("/nonexistent/quadrelle"), "0.0.0.0");
  EXPECT_EQ(FileVersionString(fs::temp_directory_path().string()), "0.0.0.0");
  EXPECT_EQ(FileVersionString(""), "0.0.0.0");
  TTempFile empty(TBytes{});
  EXPECT_EQ(FileVersionString(empty.Path()), "0.0.0.0");
  TTempFile text(TBytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(FileVersionString(text.Path()), "0.0.0.0");
}

// One way to spoil the file. Apply gets the bytes and the note's offset n: the name size is at n,
// the description size at n + 4, the type at n + 8 and the name at n + 12. The name is padded to
// 12 bytes, so the description fills n + 24 to n + 31, and cutting the file at n + 30 loses its
// last two bytes. A section table offset of 2^64 - 9 makes a sum with the table's size wrap
// around.
struct TDamage {
  const char* Name;
  std::function<void(TBytes&, std::size_t note)> Apply;
};

class DamagedElf : public ::testing::TestWithParam<TDamage> {};

// Only the zero version is asserted; a read out of bounds would show as a crash or a sanitizer
// report.
TEST_P(DamagedElf, GivesZeroWithoutReadingOutOfBounds) {
  TBytes elf = ReadAll(SelfPath);
  const std::size_t note = NoteOffset(elf);
  // Without a note found, the damage would land at offset 0, in the ELF header, and the case could
  // pass for the wrong reason.
  ASSERT_GT(note, 0u);
  GetParam().Apply(elf, note);
  TTempFile file(elf);
  EXPECT_EQ(ReadFileVersion(file.Path()), TFileVersion{});
}

// Offsets of the 64-bit little-endian header: e_shoff 0x28, e_shentsize 0x3A, e_shnum 0x3C.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedElf,
    ::testing::Values(
        TDamage{"NoteOfAnotherName", [](TBytes& e, std::size_t n) { e[n + 12] = 'X'; }},
        TDamage{"NoteOfAnotherType",
                [](TBytes& e, std::size_t n) { Put<std::uint32_t>(e, n + 8, 2); }},
        TDamage{"HugeNameSize",
                [](TBytes& e, std::size_t n) { Put<std::uint32_t>(e, n, 0xFFFFFFF0u); }},
        TDamage{"HugeDescSize",
                [](TBytes& e, std::size_t n) { Put<std::uint32_t>(e, n + 4, 0xFFFFFFFFu); }},
        TDamage{"TruncatedInTheHeader", [](TBytes& e, std::size_t) { e.resize(40); }},
        TDamage{"TruncatedBeforeTheSectionTable",
                [](TBytes& e, std::size_t n) { e.resize(n + 30); }},
        TDamage{"TruncatedInTheSectionTable",
                [](TBytes& e, std::size_t) { e.resize(e.size() - 70); }},
        TDamage{"SectionTableBeyondTheEnd",
                [](TBytes& e, std::size_t) { Put<std::uint64_t>(e, 0x28, ~std::uint64_t(0) - 8); }},
        TDamage{"SectionEntriesTooSmall",
                [](TBytes& e, std::size_t) { Put<std::uint16_t>(e, 0x3A, 4); }},
        TDamage{"NoSections", [](TBytes& e, std::size_t) { Put<std::uint64_t>(e, 0x28, 0); }},
        TDamage{"BadMagic", [](TBytes& e, std::size_t) { e[1] = 'X'; }},
        TDamage{"UnknownClass", [](TBytes& e, std::size_t) { e[4] = 7; }},
        TDamage{"ReadAsBigEndian", [](TBytes& e, std::size_t) { e[5] = 2; }},
        TDamage{"ReadAs32Bit", [](TBytes& e, std::size_t) { e[4] = 1; }}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
