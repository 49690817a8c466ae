#include "HeapMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

TEST(HeapMemory, MemoryUsedCountsALargeBlockWhileItLives) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the allocator statistics read zero under the sanitizers";
#endif
  const std::uint64_t before = MemoryUsed();
  auto block = std::make_unique<char[]>(64 << 20);
  block[0] = 1;
  EXPECT_GE(MemoryUsed(), before + (std::uint64_t{64} << 20));
  block.reset();
  EXPECT_LT(MemoryUsed(), before + (std::uint64_t{64} << 20));
}
