/*
 * Tunes glibc's malloc to keep freed memory for reuse.
 */
#include "HeapPolicy.h"

#include <malloc.h>

void KeepFreedHeapMemory() {
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
}
