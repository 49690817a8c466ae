// The process heap: its figure of bytes in use, and the policy of a process that computes
// large point sets again and again.
//
// A detailed picture moves about 200 MB through 10 201 orbit cells of up to 48 KB each, which
// are freed once the set is assembled. By default the allocator hands such memory back to the
// system (trimming the heap, unmapping the heaps of per-thread arenas), and the next computation
// faults it in again, 4 KiB at a time: on a virtual machine about 50 000 faults of several
// microseconds each, several times the cost of computing the orbits. This policy keeps freed
// memory for reuse: one arena, no trimming below 1 GiB of free memory at the top of the heap,
// and blocks below 32 MiB served from the heap. Blocks of 32 MiB and more (the final point
// lists) are still mapped on their own and returned when freed. The heap figure in use
// (mallinfo2 uordblks + hblkhd) is unaffected.
#pragma once

#include <cstdint>

// Bytes currently handed out by the heap allocator (glibc: in use by small blocks plus
// mapped large blocks). 64 bits: the heap can pass 4 GiB. Reads zero under the sanitizers.
std::uint64_t MemoryUsed();

// Call once at start-up, before any other thread exists. No effect under the sanitizers,
// whose allocators ignore it.
void KeepFreedHeapMemory();
