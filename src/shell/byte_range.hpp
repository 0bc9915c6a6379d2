#pragma once
// The single byte range of a `Range` request header, against a file of known size.
#include <cstdint>
#include <string_view>

namespace orvanta::shell {

struct ByteRange {
  enum class Kind {
    Whole,          // no usable Range header (absent, another unit, several ranges, bad syntax)
    Part,           // first..last, both inclusive and inside the file
    Unsatisfiable,  // answer 416
  } kind = Kind::Whole;
  uint64_t first = 0;
  uint64_t last = 0;

  uint64_t length() const { return last - first + 1; }
};

ByteRange parse_byte_range(std::string_view header, uint64_t size);

}  // namespace orvanta::shell
