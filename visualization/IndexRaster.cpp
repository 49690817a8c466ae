#include "IndexRaster.h"

#include <algorithm>

#include <sys/mman.h>

#include <cstdint>
#include <stdexcept>

namespace {

// Asks the system to back the whole 2 MiB pages inside [Data, Data + Bytes), not yet touched,
// with huge pages: a frame's buffer is then faulted in a few steps instead of a step per 4 KiB
// (each of which costs microseconds on a virtual machine), and the pages around it are left
// as they are.
void AdviseHugePages(void* Data, std::size_t Bytes) {
#ifdef MADV_HUGEPAGE
  constexpr std::uintptr_t kHuge = std::uintptr_t(1) << 21;
  const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(Data) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(Data) + Bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)Data;
  (void)Bytes;
#endif
}

// Values × Count, in storage advised for huge pages before the values are written, written in
// bands of 16 MiB; false when Stop turned true first (Values then holds fewer).
template <typename T>
bool Fill(std::vector<T>& Values, std::size_t Count, T Value, const std::atomic<bool>* Stop) {
  Values.clear();
  Values.reserve(Count);
  AdviseHugePages(Values.data(), Count * sizeof(T));
  constexpr std::size_t kBand = (std::size_t(16) << 20) / sizeof(T);
  while (Values.size() < Count) {
    if (Stop != nullptr && Stop->load(std::memory_order_relaxed)) return false;
    Values.insert(Values.end(), std::min(kBand, Count - Values.size()), Value);
  }
  return true;
}

}  // namespace

TIndexBuffers MakeIndexBuffers(int Width, int Height, bool CountHits,
                               const std::atomic<bool>* Stop) {
  if (Width < 0 || Height < 0) throw std::invalid_argument("negative frame size");
  TIndexBuffers buffers;
  buffers.Width = Width;
  buffers.Height = Height;
  buffers.CountsHits = CountHits;
  const std::size_t pixels = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
  if (Fill(buffers.Index, pixels, std::int32_t{-1}, Stop) && CountHits)
    Fill(buffers.Hits, pixels, std::uint32_t{0}, Stop);
  return buffers;
}

void MergeIndexBuffers(TIndexBuffers& Into, const TIndexBuffers& From) {
  if (Into.Width != From.Width || Into.Height != From.Height ||
      Into.CountsHits != From.CountsHits || Into.Index.size() != From.Index.size() ||
      Into.Hits.size() != From.Hits.size())
    throw std::invalid_argument("index buffers of different frames");
  std::int32_t* index = Into.Index.data();
  const std::int32_t* other = From.Index.data();
  for (std::size_t k = 0, n = Into.Index.size(); k < n; ++k)
    if (index[k] < other[k]) index[k] = other[k];
  std::uint32_t* hits = Into.Hits.data();
  const std::uint32_t* more = From.Hits.data();
  for (std::size_t k = 0, n = Into.Hits.size(); k < n; ++k) {
    const std::uint32_t sum = hits[k] + more[k];
    hits[k] = sum < hits[k] ? UINT32_MAX : sum;
  }
}
