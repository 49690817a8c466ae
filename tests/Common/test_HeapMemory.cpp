/*
 * Checks that the memory counters follow blocks as they are allocated, resized and released,
 * comparing with a reading taken beforehand because the process already holds other memory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "HeapMemory.h"

TEST(HeapMemory, MemoryUsedCountsALargeBlockWhileItLives) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the allocator statistics read zero under the sanitizers";
#endif
  const std::uint64_t before = MemoryUsed();
  auto block = std::make_unique<char[]>(64 << 20);
  block[0] = 1;
  EXPECT_GE(MemoryUsed(), before + (std::uint64_t{64} << 20));
  block.reset();
  // Compared with the raised mark, not with the first reading, as other allocations may have
  // changed the total a little.
  EXPECT_LT(MemoryUsed(), before + (std::uint64_t{64} << 20));
}

// A mapped block keeps its content when it grows or shrinks (it may move) and is counted in
// MemoryUsed, by whole pages, while it lives.
TEST(HeapMemory, MappedBlocksKeepTheirContentAndAreCounted) {
  const std::uint64_t before = MappedBlockBytes();
  // The odd 5 bytes make the small size a multiple of neither 4 nor the page size.
  const std::size_t small = (std::size_t{3} << 20) + 5, large = std::size_t{40} << 20;
  auto* block = static_cast<std::uint32_t*>(MapBlock(small));
  EXPECT_GE(MappedBlockBytes(), before + small);
  // The multiplier is odd, so each index gives a different word and a shifted copy would be
  // noticed.
  for (std::size_t i = 0; i < small / 4; ++i)
    block[i] = static_cast<std::uint32_t>(i * 2654435761u);
  block = static_cast<std::uint32_t*>(RemapBlock(block, small, large));
  EXPECT_GE(MappedBlockBytes(), before + large);
  EXPECT_GE(MemoryUsed(), MappedBlockBytes());
  bool same = true;
  for (std::size_t i = 0; i < small / 4; ++i)
    same = same && block[i] == static_cast<std::uint32_t>(i * 2654435761u);
  EXPECT_TRUE(same);
  EXPECT_EQ(block[large / 4 - 1], 0u);  // the new part reads zero
  // 4096 bytes hold 1024 words, so index 1000 lies in the part that is kept.
  block = static_cast<std::uint32_t*>(RemapBlock(block, large, 4096));
  EXPECT_EQ(block[1000], static_cast<std::uint32_t>(1000 * 2654435761u));
  UnmapBlock(block, 4096);
  EXPECT_EQ(MappedBlockBytes(), before);
}
