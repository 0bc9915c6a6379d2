/*
 * Turns a Range header and a file size into a verdict the caller acts on: send the whole file,
 * send one part, or refuse. Anything malformed falls back to the whole file, and only a
 * well-formed range with no byte inside the file is unsatisfiable. first and last mean something
 * only when the kind is Part.
 */
#include "shell/byte_range.hpp"

#include <limits>
#include <optional>

namespace orvanta::shell {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Digits only; values too large for 64 bits saturate (they are past any file's end).
std::optional<uint64_t> number(std::string_view s) {
  if (s.empty()) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so v * 10 + d cannot wrap; once v is at the maximum, each further
    // digit keeps it there.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) {
      v = std::numeric_limits<uint64_t>::max();
    } else {
      v = v * 10 + d;
    }
  }
  return v;
}

// Setting bit 0x20 folds ASCII capitals to lower case, so "Bytes" matches too.
bool unit_is_bytes(std::string_view unit) {
  if (unit.size() != 5) return false;
  const char* want = "bytes";
  for (size_t i = 0; i < 5; ++i)
    if ((unit[i] | 0x20) != want[i]) return false;
  return true;
}

}  // namespace

ByteRange parse_byte_range(std::string_view header, uint64_t size) {
  ByteRange whole;
  header = trim(header);
  size_t eq = header.find('=');
  if (eq == std::string_view::npos || !unit_is_bytes(trim(header.substr(0, eq)))) return whole;
  std::string_view spec = trim(header.substr(eq + 1));
  if (spec.find(',') != std::string_view::npos) return whole;  // several ranges: send the whole file
  size_t dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  std::string_view a = trim(spec.substr(0, dash)), b = trim(spec.substr(dash + 1));

  ByteRange r;
  if (a.empty()) {  // suffix: the last N bytes
    auto n = number(b);
    if (!n) return whole;
    if (*n == 0 || size == 0) return {ByteRange::Kind::Unsatisfiable};
    // With size 1000, "-500" gives 500..999; with size 200 it gives 0..199.
    r.first = *n >= size ? 0 : size - *n;
    r.last = size - 1;
  } else {
    auto first = number(a);
    if (!first) return whole;
    std::optional<uint64_t> last;
    if (!b.empty()) {
      last = number(b);
      // A reversed range such as "9-5" counts as bad syntax, so this comes before the size check.
      if (!last || *last < *first) return whole;
    }
    // Also catches an empty file, which keeps size - 1 below from wrapping.
    if (*first >= size) return {ByteRange::Kind::Unsatisfiable};
    r.first = *first;
    r.last = (!last || *last >= size) ? size - 1 : *last;
  }
  r.kind = ByteRange::Kind::Part;
  return r;
}

}  // namespace orvanta::shell
