#include "IndexRaster.h"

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

// Values × Count, in storage advised for huge pages before the values are written.
template <typename T>
void Fill(std::vector<T>& Values, std::size_t Count, T Value) {
  Values.reserve(Count);
  AdviseHugePages(Values.data(), Count * sizeof(T));
  Values.assign(Count, Value);
}

}  // namespace

TIndexBuffers MakeIndexBuffers(int Width, int Height, bool CountHits) {
  if (Width < 0 || Height < 0) throw std::invalid_argument("negative frame size");
  TIndexBuffers buffers;
  buffers.Width = Width;
  buffers.Height = Height;
  buffers.CountsHits = CountHits;
  const std::size_t pixels = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
  Fill(buffers.Index, pixels, std::int32_t{-1});
  if (CountHits) Fill(buffers.Hits, pixels, std::uint32_t{0});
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
