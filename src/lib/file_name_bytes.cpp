/*
 * Shortens file names to a byte limit without splitting a character.
 */
#include "lib/file_name_bytes.hpp"

#include "lib/text.hpp"

namespace orvanta {

std::string_view name_within(std::string_view name, size_t reserved) {
  const size_t room = reserved >= kMaxFileNameBytes ? 0 : kMaxFileNameBytes - reserved;
  if (name.size() <= room) return name;
  size_t keep = 0;
  for (size_t at = 0; at < name.size();) {
    size_t next = at;
    text::next_code_point(name, next);
    // With room for 4 bytes, "abcé" (5 bytes) stops here and keeps "abc".
    if (next > room) break;
    keep = at = next;
  }
  return name.substr(0, keep);
}

}  // namespace orvanta
