#include "lib/heap.hpp"

#include <malloc.h>

namespace orvanta::heap {

void configure() {
  // Four arenas: enough that the scan's threads do not queue on one lock.
  mallopt(M_ARENA_MAX, 4);
  // Blocks of 1 MiB and up (the song order, a page of JSON, a scan's lists) are
  // mapped on their own. Setting it also fixes the trim threshold, which glibc
  // would otherwise raise to the largest block ever freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

void give_back() { malloc_trim(0); }

}  // namespace orvanta::heap
