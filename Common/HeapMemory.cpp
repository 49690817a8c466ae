#include "HeapMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace {

std::atomic<std::uint64_t> mappedBytes{0};

std::size_t PageBytes(std::size_t Bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return (Bytes + page - 1) / page * page;
}

void AdviseHugePages(void* Block, std::size_t Bytes) {
#ifdef MADV_HUGEPAGE
  // The whole mapping, so that its one area keeps one set of flags and stays remappable.
  if (Bytes >= (std::size_t{2} << 20)) madvise(Block, Bytes, MADV_HUGEPAGE);
#else
  (void)Block;
  (void)Bytes;
#endif
}

}  // namespace

void KeepFreedHeapMemory() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

std::uint64_t MemoryUsed() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd) +
         mappedBytes.load(std::memory_order_relaxed);
}

void* MapBlock(std::size_t Bytes) {
  const std::size_t bytes = PageBytes(Bytes);
  void* block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  AdviseHugePages(block, bytes);
  mappedBytes.fetch_add(bytes, std::memory_order_relaxed);
  return block;
}

void* RemapBlock(void* Block, std::size_t OldBytes, std::size_t NewBytes) {
  const std::size_t oldBytes = PageBytes(OldBytes), newBytes = PageBytes(NewBytes);
  if (newBytes == oldBytes) return Block;
  void* block = mremap(Block, oldBytes, newBytes, MREMAP_MAYMOVE);
  if (block == MAP_FAILED) throw std::bad_alloc();
  AdviseHugePages(block, newBytes);
  if (newBytes > oldBytes)
    mappedBytes.fetch_add(newBytes - oldBytes, std::memory_order_relaxed);
  else
    mappedBytes.fetch_sub(oldBytes - newBytes, std::memory_order_relaxed);
  return block;
}

void UnmapBlock(void* Block, std::size_t Bytes) {
  if (Block == nullptr) return;
  const std::size_t bytes = PageBytes(Bytes);
  munmap(Block, bytes);
  mappedBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

std::uint64_t MappedBlockBytes() { return mappedBytes.load(std::memory_order_relaxed); }
