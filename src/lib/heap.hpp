#pragma once
// How the process's heap gives memory back. The scan, the loudness job and the
// command pools free large amounts on threads of their own; with glibc's
// defaults that memory stays with per-thread arenas and with a trim threshold
// that grows with every large block, so the process only ever grows.
namespace orvanta::heap {

// Fewer arenas, and a fixed threshold above which blocks are mapped on their
// own and unmapped when freed. Called once, first thing in the process.
void configure();

// Gives the free memory of every arena back to the system: after a scan, a
// loudness run, start-up warming.
void give_back();

}  // namespace orvanta::heap
