#include "HeapMemory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <new>

namespace {

std::atomic<std::uint64_t> mappedBytes{0};

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t RoundUp(std::size_t Bytes, std::size_t Unit) {
  return (Bytes + Unit - 1) / Unit * Unit;
}

// The length of the mapping for a block: whole pages, and from 2 MiB on whole huge pages.
std::size_t MappingBytes(std::size_t Bytes) {
  static const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes = RoundUp(Bytes, page);
  return bytes >= kHugePage ? RoundUp(bytes, kHugePage) : bytes;
}

// The address space kept for a block of Bytes (a result of MappingBytes): from 2 MiB on the
// next power of two, so that a block growing step by step moves only when its size doubles
// (moving a huge page costs a TLB flush on every processor). The part beyond the block is
// never touched, so it takes no memory.
std::size_t ReservedBytes(std::size_t Bytes) {
  if (Bytes < kHugePage) return Bytes;
  std::size_t reserved = kHugePage;
  while (reserved < Bytes) reserved *= 2;
  return reserved;
}

// A zero-filled private mapping of Bytes (a multiple of 2 MiB) starting on a 2 MiB boundary,
// without swap space set aside. Blocks from 2 MiB on begin on a huge-page boundary, so that
// every part of them can be a huge page when it is first touched, and moving them moves whole
// huge pages.
void* MapAligned(std::size_t Bytes) {
  void* raw = mmap(nullptr, Bytes + kHugePage, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kHugePage);
  if (aligned > start) munmap(raw, aligned - start);
  const std::uintptr_t end = start + Bytes + kHugePage;
  if (end > aligned + Bytes)
    munmap(reinterpret_cast<void*>(aligned + Bytes), end - aligned - Bytes);
  return reinterpret_cast<void*>(aligned);
}

void AdviseHugePages(void* Block, std::size_t Bytes) {
#ifdef MADV_HUGEPAGE
  // The whole mapping, so that it stays one area with one set of flags (and can move).
  if (Bytes >= kHugePage) madvise(Block, Bytes, MADV_HUGEPAGE);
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

void KeepSomeFreedHeapMemory() {
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

std::uint64_t MemoryUsed() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::uint64_t>(info.uordblks) + static_cast<std::uint64_t>(info.hblkhd) +
         mappedBytes.load(std::memory_order_relaxed);
}

void* MapBlock(std::size_t Bytes) {
  const std::size_t bytes = MappingBytes(Bytes);
  void* block;
  if (bytes >= kHugePage) {
    block = MapAligned(ReservedBytes(bytes));
    AdviseHugePages(block, ReservedBytes(bytes));
  } else {
    block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
  }
  mappedBytes.fetch_add(bytes, std::memory_order_relaxed);
  return block;
}

void* RemapBlock(void* Block, std::size_t OldBytes, std::size_t NewBytes) {
  const std::size_t oldBytes = MappingBytes(OldBytes), newBytes = MappingBytes(NewBytes);
  if (newBytes == oldBytes) return Block;
  const std::size_t oldReserved = ReservedBytes(oldBytes), newReserved = ReservedBytes(newBytes);
  char* const old = static_cast<char*>(Block);
  void* block = Block;
  if (newBytes < oldBytes) {
    // In place: the pages given up go back to the system, and the address space beyond the
    // smaller reservation.
    madvise(old + newBytes, oldBytes - newBytes, MADV_DONTNEED);
    if (newReserved < oldReserved) munmap(old + newReserved, oldReserved - newReserved);
  } else if (newReserved > oldReserved) {
    if (newReserved < kHugePage) {
      block = mremap(Block, oldReserved, newReserved, MREMAP_MAYMOVE);
      if (block == MAP_FAILED) throw std::bad_alloc();
    } else {
      void* place = MapAligned(newReserved);
      block = mremap(Block, oldReserved, newReserved, MREMAP_MAYMOVE | MREMAP_FIXED, place);
      if (block == MAP_FAILED) {
        munmap(place, newReserved);
        throw std::bad_alloc();
      }
      AdviseHugePages(block, newReserved);
    }
  }
  // Growing within the reservation needs nothing: its pages are there, untouched.
  if (newBytes > oldBytes)
    mappedBytes.fetch_add(newBytes - oldBytes, std::memory_order_relaxed);
  else
    mappedBytes.fetch_sub(oldBytes - newBytes, std::memory_order_relaxed);
  return block;
}

void UnmapBlock(void* Block, std::size_t Bytes) {
  if (Block == nullptr) return;
  const std::size_t bytes = MappingBytes(Bytes);
  munmap(Block, ReservedBytes(bytes));
  mappedBytes.fetch_sub(bytes, std::memory_order_relaxed);
}

std::uint64_t MappedBlockBytes() { return mappedBytes.load(std::memory_order_relaxed); }
