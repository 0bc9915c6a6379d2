/*
 * Rounds sizes up to whole units and sums them, stopping at the largest uint64_t instead of
 * wrapping.
 */
#include "export/disk_space.hpp"

#include <limits>

namespace orvanta::exports {

uint64_t space_taken(uint64_t bytes, uint64_t unit) {
  if (unit <= 1) return bytes;
  // With a unit of 4096, 4097 bytes make 1 + 1 = 2 units, or 8192 bytes. Adding unit - 1 before
  // dividing could overflow.
  uint64_t units = bytes / unit + (bytes % unit != 0);
  if (units > std::numeric_limits<uint64_t>::max() / unit) return std::numeric_limits<uint64_t>::max();
  return units * unit;
}

uint64_t space_taken(const std::vector<uint64_t>& sizes, uint64_t unit) {
  uint64_t total = 0;
  for (uint64_t size : sizes) {
    uint64_t add = space_taken(size, unit);
    total = add > std::numeric_limits<uint64_t>::max() - total ? std::numeric_limits<uint64_t>::max() : total + add;
  }
  return total;
}

}  // namespace orvanta::exports
