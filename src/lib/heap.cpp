#include "lib/heap.hpp"

#include <malloc.h>
#include <sqlite3.h>
#include <tbb/scalable_allocator.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace orvanta::heap {

namespace {

// Resident bytes after memory was last given back.
std::atomic<size_t> g_after_give_back{0};

// Whether configure() made the scalable allocator SQLite's. Its caches are
// cleaned only then: asked to clean before its first allocation, the
// allocator reads state it has not set up (it crashes under the sanitizers).
std::atomic<bool> g_scalable_in_use{false};

size_t resident_bytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f) return 0;
  unsigned long size = 0, resident = 0;
  int n = std::fscanf(f, "%lu %lu", &size, &resident);
  std::fclose(f);
  return n == 2 ? resident * static_cast<size_t>(::sysconf(_SC_PAGESIZE)) : 0;
}

// SQLite's memory from the scalable allocator's per-thread caches. Debian's
// SQLite is built without its per-connection lookaside, so every statement
// allocates dozens of small blocks; from glibc those take the lock of the
// thread's arena, and a scan's writer that shares its arena with a reader
// thread queues on it hundreds of thousands of times a run.
void* sqlite_malloc(int n) { return scalable_malloc(static_cast<size_t>(n)); }
void sqlite_free(void* p) { scalable_free(p); }
void* sqlite_realloc(void* p, int n) { return scalable_realloc(p, static_cast<size_t>(n)); }
int sqlite_size(void* p) { return p ? static_cast<int>(scalable_msize(p)) : 0; }
int sqlite_roundup(int n) { return (n + 7) & ~7; }
int sqlite_init(void*) { return SQLITE_OK; }
void sqlite_shutdown(void*) {}

const sqlite3_mem_methods kSqliteMemory{sqlite_malloc,  sqlite_free, sqlite_realloc,  sqlite_size,
                                        sqlite_roundup, sqlite_init, sqlite_shutdown, nullptr};

}  // namespace

void configure() {
  // Four arenas: enough that the scan's threads seldom queue on one lock.
  mallopt(M_ARENA_MAX, 4);
  // Blocks up to 32 MiB (glibc's largest threshold) come from the arenas, and
  // what a command frees is taken again by the next one: a block mapped on its
  // own comes back zeroed page by page, and on a virtual machine each page's
  // first touch can cost 10 us or more, 6 ms for the album grid's 1.8 MB text.
  // Setting the threshold also fixes the trim threshold, which glibc would
  // otherwise raise to the largest block ever freed: an arena keeps at most
  // 32 MiB free at its top, and give_back() returns the rest after the jobs.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 32 << 20);
  // Before SQLite's first use. Its memory statistics (nothing here reads them)
  // would take a global lock for every allocation.
  if (sqlite3_config(SQLITE_CONFIG_MALLOC, &kSqliteMemory) == SQLITE_OK) {
    // Its first allocation here, before any thread may ask it to clean up.
    scalable_free(scalable_malloc(1));
    g_scalable_in_use.store(true, std::memory_order_release);
  }
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
}

void give_back() {
  malloc_trim(0);
  if (g_scalable_in_use.load(std::memory_order_acquire))
    scalable_allocation_command(TBBMALLOC_CLEAN_ALL_BUFFERS, nullptr);
  g_after_give_back.store(resident_bytes(), std::memory_order_relaxed);
}

void give_back_beyond(size_t slack) {
  size_t now = resident_bytes();
  // Unknown (no /proc): give back, as before.
  if (now != 0 && now <= g_after_give_back.load(std::memory_order_relaxed) + slack) return;
  give_back();
}

}  // namespace orvanta::heap
