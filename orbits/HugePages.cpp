/*
 * Shrinks a block to its whole huge pages before calling madvise.
 */
#include "HugePages.h"

#include <sys/mman.h>

#include <cstdint>

void AdviseHugePages(const void* Start, std::size_t Bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
  // The start rounds up and the end down: 3 MiB to 9 MiB becomes 4 to 8.
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(Start) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(Start) + Bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)Start;
  (void)Bytes;
#endif
}
