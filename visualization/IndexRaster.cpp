#include "IndexRaster.h"

#include <stdexcept>

TIndexBuffers MakeIndexBuffers(int Width, int Height, bool CountHits) {
  if (Width < 0 || Height < 0) throw std::invalid_argument("negative frame size");
  TIndexBuffers buffers;
  buffers.Width = Width;
  buffers.Height = Height;
  buffers.CountsHits = CountHits;
  const std::size_t pixels = static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height);
  buffers.Index.assign(pixels, -1);
  if (CountHits) buffers.Hits.assign(pixels, 0);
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
