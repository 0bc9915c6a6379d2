#include "lib/heap.hpp"

#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace orvanta::heap {

namespace {

// Resident bytes after memory was last given back.
std::atomic<size_t> g_after_give_back{0};

size_t resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return n == 2 ? resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

}  // namespace

void configure() {
  // Four arenas: enough that the scan's threads do not queue on one lock.
  mallopt(M_ARENA_MAX, 4);
  // Blocks of 1 MiB and up (the song order, a page of JSON, a scan's lists) are
  // mapped on their own. Setting it also fixes the trim threshold, which glibc
  // would otherwise raise to the largest block ever freed.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 4 << 20);
}

void give_back() {
  malloc_trim(0);
  g_after_give_back.store(resident_bytes(), std::memory_order_relaxed);
}

void give_back_beyond(size_t slack) {
  size_t now = resident_bytes();
  // Unknown (no /proc): give back, as before.
  if (now != 0 && now <= g_after_give_back.load(std::memory_order_relaxed) + slack) return;
  give_back();
}

}  // namespace orvanta::heap
