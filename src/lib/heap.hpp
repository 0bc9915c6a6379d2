#pragma once
// How the process's heap gives memory back. The scan, the loudness job and the
// command pools free large amounts on threads of their own; with glibc's
// defaults that memory stays with per-thread arenas and with a trim threshold
// that grows with every large block, so the process only ever grows.
#include <cstddef>

namespace orvanta::heap {

// Fewer arenas, a fixed threshold above which blocks are mapped on their own
// and unmapped when freed, and SQLite's memory from the scalable allocator.
// Called once, first thing in the process (before SQLite's first use).
void configure();

// Gives the free memory of every arena, and what the scalable allocator keeps
// cached, back to the system: after start-up warming.
void give_back();

// Gives free memory back only when the process holds over `slack` bytes more
// than after memory was last given back. A job run again and again (a rescan
// that finds nothing new) reuses what its last run freed; giving that back
// every time makes each run fault all of it in again, which costs more than
// the run's own work.
void give_back_beyond(size_t slack);

// The slack of the background jobs (the scan, the loudness analysis): about
// what an unchanged rescan of 20,000 files holds while it runs.
inline constexpr size_t kJobSlack = size_t{48} << 20;

}  // namespace orvanta::heap
