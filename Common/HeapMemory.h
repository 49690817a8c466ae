// The process heap: its figure of bytes in use, and the policy of a process that computes
// large point sets again and again.
//
// A detailed picture moves about 200 MB through 10 201 orbit cells of up to 48 KB each, which
// are freed row by row as the set is assembled. By default the allocator hands such memory back to the
// system (trimming the heap, unmapping the heaps of per-thread arenas), and the next computation
// faults it in again, 4 KiB at a time: on a virtual machine about 50 000 faults of several
// microseconds each, several times the cost of computing the orbits. This policy keeps freed
// memory for reuse: one arena, no trimming below 1 GiB of free memory at the top of the heap,
// and blocks below 32 MiB served from the heap. Blocks of 32 MiB and more are still mapped on
// their own and returned when freed. The heap figure in use (mallinfo2 uordblks + hblkhd) is
// unaffected.
//
// Blocks of records from 1 MiB on (the point lists, Common/KvStruct) bypass the allocator:
// each is a mapping of its own that grows in its reserved address space or by remapping —
// its pages move to the new place, nothing is copied, so a list growing to its final size is
// never held twice — and is unmapped when released. MemoryUsed counts them.
#pragma once

#include <cstddef>
#include <cstdint>

// Bytes currently handed out by the heap allocator (glibc: in use by small blocks plus
// mapped large blocks) plus the mapped blocks below. 64 bits: the heap can pass 4 GiB. The
// allocator's part reads zero under the sanitizers.
std::uint64_t MemoryUsed();

// A mapped block of at least Bytes (> 0) bytes, zero-filled; throws std::bad_alloc. Sizes are
// rounded up to whole pages, and from 2 MiB on to whole 2 MiB huge pages: such blocks begin
// on a huge-page boundary, stay on one when they move, are advised for huge pages, and keep
// address space (not memory) for twice their size, so that growing moves them only when
// their size doubles. Pass
// RemapBlock and UnmapBlock the same Bytes as the block was last given.
void* MapBlock(std::size_t Bytes);
// Resizes a block from MapBlock, moving it if need be (its content moves with its pages);
// throws std::bad_alloc and leaves the block as it was when that fails.
void* RemapBlock(void* Block, std::size_t OldBytes, std::size_t NewBytes);
void UnmapBlock(void* Block, std::size_t Bytes);
// Bytes in mapped blocks now (their rounded sizes).
std::uint64_t MappedBlockBytes();

// Call once at start-up, before any other thread exists. No effect under the sanitizers,
// whose allocators ignore it.
void KeepFreedHeapMemory();

// The same policy, milder, for a library inside another program (the Python module): blocks
// below 32 MiB from the heap, and up to 256 MiB freed at the top of the heap kept, so that the
// next picture or field reuses its buffers instead of faulting them in again. The arenas are the
// host program's.
void KeepSomeFreedHeapMemory();
