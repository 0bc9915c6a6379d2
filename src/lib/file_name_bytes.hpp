#pragma once
// Linux caps a file name at 255 bytes, whatever characters it holds. Every name the
// program makes (and its temporary stand-in) is cut to fit here.
#include <cstddef>
#include <string_view>

namespace orvanta {

inline constexpr size_t kMaxFileNameBytes = 255;

// The longest start of `name` that leaves `reserved` of a name's 255 bytes for what
// follows it (an extension, a temporary suffix), cut between two code points, never
// inside one (an ill-formed byte sequence counts as one unit). Empty when `reserved`
// takes all 255.
std::string_view name_within(std::string_view name, size_t reserved);

}  // namespace orvanta
