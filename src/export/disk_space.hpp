#pragma once
// The room files take on the export's drive: a filesystem hands out space in whole
// allocation units (a FAT drive's clusters can be 32 KB), so a file takes its size
// rounded up to the next unit.
#include <cstdint>
#include <vector>

namespace orvanta::exports {

// The room a file of `bytes` takes in units of `unit` bytes (statvfs's fragment
// size); an empty file takes none, a unit of 0 counts as 1.
uint64_t space_taken(uint64_t bytes, uint64_t unit);

// The room all of them take together.
uint64_t space_taken(const std::vector<uint64_t>& sizes, uint64_t unit);

}  // namespace orvanta::exports
