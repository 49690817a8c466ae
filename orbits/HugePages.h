// Advice to the kernel that a large block of memory about to be filled should be mapped in
// huge pages. On a virtual machine a 4 KiB page fault can cost several microseconds: the
// 200 MB point list of a detailed picture would otherwise take 50 000 of them.
#pragma once

#include <cstddef>

// Advises the whole 2 MiB-aligned pages inside [Start, Start + Bytes); the memory stays as it
// is. Does nothing for blocks smaller than one huge page or where the advice is unsupported.
void AdviseHugePages(const void* Start, std::size_t Bytes);
