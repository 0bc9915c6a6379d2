#pragma once
// The hidden copies a tag save makes beside a file (".orvanta-" and ten letters or
// digits, then the file's extension): how they are named, and how the scan knows
// the ones a killed save left behind.
#include <string>
#include <string_view>

namespace orvanta::tags {

inline constexpr size_t kSaveCopyTagLength = 10;

// ".orvanta-<tag><extension>"; `tag` is kSaveCopyTagLength characters of [0-9a-z],
// `extension` empty or "." and the text after the original name's last dot.
std::string save_copy_name(std::string_view tag, std::string_view extension);

// True for exactly the names save_copy_name makes.
bool is_save_leftover_name(std::string_view name);

}  // namespace orvanta::tags
