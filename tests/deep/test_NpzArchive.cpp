// The archives' CRC-32: ZIP's check values, and a sum continued piece by piece equal to the
// sum of the whole.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "NpzArchive.h"

namespace {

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

}  // namespace
