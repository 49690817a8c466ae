// The archives' CRC-32: ZIP's check values, and a sum continued piece by piece equal to the
// sum of the whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NpzArchive.h"

namespace {

std::string TempPath(const std::string& Name) { return testing::TempDir() + "npz-" + Name; }

std::string FileBytes(const std::string& Path) {
  std::ifstream in(Path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The message of what Read throws, or "read".
template <typename TRead>
std::string Refusal(TRead Read) {
  try {
    Read();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "read";
}

// A .npy member of version 1.0: Dictionary padded to 64 bytes, then Data.
std::string NpyBytes(std::string Dictionary, const std::string& Data) {
  Dictionary.append(63 - (10 + Dictionary.size()) % 64, ' ');
  Dictionary += '\n';
  std::string bytes("\x93NUMPY\x01\x00", 8);
  bytes += static_cast<char>(Dictionary.size() & 0xFF);
  bytes += static_cast<char>(Dictionary.size() >> 8);
  return bytes + Dictionary + Data;
}

TEST(NpzArchive, Crc32GivesZipsCheckValues) {
  struct TCase {
    std::string Text;
    std::uint32_t Crc;
  };
  const std::vector<TCase> cases = {
      {"", 0},
      {"123456789", 0xCBF43926u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(1, '\0'), 0xD202EF8Du},
  };
  for (const TCase& c : cases) EXPECT_EQ(Crc32(c.Text.data(), c.Text.size()), c.Crc) << c.Text;
  EXPECT_EQ(Crc32(nullptr, 0, 0x12345678u), 0x12345678u);  // nothing added: the sum as it was
}

TEST(NpzArchive, Crc32ContinuesFromAnyPiece) {
  std::string bytes(100000, '\0');
  for (std::size_t k = 0; k < bytes.size(); ++k)
    bytes[k] = static_cast<char>(k * 2654435761u >> 13);
  const std::uint32_t whole = Crc32(bytes.data(), bytes.size());
  for (std::size_t split : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(4096),
                            std::size_t(65537), bytes.size()})
    EXPECT_EQ(Crc32(bytes.data() + split, bytes.size() - split, Crc32(bytes.data(), split)), whole)
        << split;
}

// The directory's sizes are checked against the file before anything of their size is made: a
// member said to be 4 GiB in a file of a few hundred bytes is refused at once, and so is a name
// given twice (which the reader would otherwise take the first of).
TEST(NpzArchive, RefusesSizesTheFileCannotHoldAndNamesGivenTwice) {
  const std::string path = TempPath("sizes.npz");
  {
    TNpzWriter writer(path);
    writer.AddBytes("a.txt", "0123456789");
    writer.Finish();
  }
  std::string bytes = FileBytes(path);
  const std::size_t central = bytes.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  for (std::size_t field : {central + 20, central + 24})  // compressed and real size
    bytes.replace(field, 4, "\xf0\xff\xff\xff");
  const std::string huge = TempPath("huge.npz");
  std::ofstream(huge, std::ios::binary) << bytes;
  EXPECT_EQ(Refusal([&] { TNpzReader(huge).ReadBytes("a.txt", 100); }),
            "member 'a.txt' is larger than the file holds");

  const std::string twice = TempPath("twice.npz");
  {
    TNpzWriter writer(twice);
    writer.AddBytes("a.txt", "first");
    writer.AddBytes("a.txt", "second");
    writer.Finish();
  }
  EXPECT_EQ(Refusal([&] { TNpzReader{twice}; }), "member 'a.txt' is in the archive twice");
}

// An array's header is read as the dictionary it is: its type, order and shape exactly, each
// key once and no other, whatever text the header holds besides.
TEST(NpzArchive, ReadsAnArraysHeaderWhole) {
  const std::string data(2 * 3 * 4, '\x01');
  struct TCase {
    const char* Name;
    std::string Dictionary;
    std::string Message;  // empty: read
  } cases[] = {
      {"AsNumpyWritesIt", "{'descr': '<i4', 'fortran_order': False, 'shape': (2, 3), }", ""},
      {"OtherQuotesAndBlanks", "{\"shape\":(2,3),\"descr\":\"<i4\",\"fortran_order\":False}", ""},
      {"TypeWithinAnotherType", "{'descr': \"'descr':'<i4'\", 'fortran_order': False, 'shape': (2, 3)}",
       "array 'a.npy' is not of type <i4"},
      {"KeyGivenTwice",
       "{'descr': '<i4', 'descr': '>i4', 'fortran_order': False, 'shape': (2, 3)}",
       "member 'a.npy' is not an array (.npy header: duplicate key 'descr')"},
      {"OtherKey",
       "{'descr': '>i4', 'fortran_order': False, 'shape': (2, 3), 'x': \"'descr':'<i4'\"}",
       "member 'a.npy' is not an array (.npy header: unknown key 'x')"},
      {"ShapeWithinAString",
       "{'descr': '<i4', 'fortran_order': False, 'shape': (6,), 'n': \"'shape':(2,3)\"}",
       "member 'a.npy' is not an array (.npy header: unknown key 'n')"},
      {"OtherShape", "{'descr': '<i4', 'fortran_order': False, 'shape': (3, 2)}",
       "array 'a.npy' is not of shape (2, 3)"},
      {"FortranOrder", "{'descr': '<i4', 'fortran_order': True, 'shape': (2, 3)}",
       "array 'a.npy' is not in C order"},
      {"NoOrder", "{'descr': '<i4', 'shape': (2, 3)}",
       "member 'a.npy' is not an array (.npy header: no 'fortran_order')"},
      {"TextAfter", "{'descr': '<i4', 'fortran_order': False, 'shape': (2, 3)} x",
       "member 'a.npy' is not an array (.npy header: text after the dictionary)"},
      {"NumberForShape", "{'descr': '<i4', 'fortran_order': False, 'shape': (6)}",
       "member 'a.npy' is not an array (.npy header: a shape that is not a tuple)"},
      {"HugeDimension",
       "{'descr': '<i4', 'fortran_order': False, 'shape': (99999999999999999999, 3)}",
       "member 'a.npy' is not an array (.npy header: a dimension out of range)"},
  };
  for (const TCase& c : cases) {
    const std::string path = TempPath(std::string("header-") + c.Name + ".npz");
    {
      TNpzWriter writer(path);
      writer.AddBytes("a.npy", NpyBytes(c.Dictionary, data));
      writer.Finish();
    }
    std::int32_t values[6];
    const std::string message =
        Refusal([&] { TNpzReader(path).ReadArray("a.npy", "<i4", 4, 2, 3, values); });
    EXPECT_EQ(message, c.Message.empty() ? "read" : c.Message) << c.Name;
  }
}

}  // namespace
