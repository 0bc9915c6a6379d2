#pragma once
// The program's one home for Unicode text rules, on ICU: UTF-8 decoding, lossy
// repair of invalid bytes, code-point conversion, white-space trimming and case
// mapping. Text from files, tags, peers and the network can hold any bytes; every
// rule here reads an ill-formed sequence the same way: each maximal ill-formed
// subpart counts as one U+FFFD, which is never white space.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::text {

inline constexpr char32_t kReplacement = U'\uFFFD';

// The code point that starts at byte `at`, which moves past it. An ill-formed
// sequence gives none, and `at` moves past its maximal ill-formed subpart (at least
// one byte). `at` must be below text.size().
std::optional<char32_t> next_code_point(std::string_view text, size_t& at);

// The text with each maximal ill-formed subpart replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

// True when the bytes are well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// The number of code points of the text, each ill-formed subpart counted as one.
size_t count_code_points(std::string_view text);

// The code points of the text, ill-formed subparts as U+FFFD.
std::u32string to_code_points(std::string_view text);

// UTF-8 of code points; values that are no Unicode scalar value (surrogates, past
// U+10FFFF) become U+FFFD.
std::string to_utf8(std::u32string_view code_points);

// True for the code points of Unicode's White_Space property.
bool is_white_space(char32_t c);

// The text without white space at either end, as a view into `text`. Ill-formed
// bytes are kept as they are (they are not white space).
std::string_view trim_white(std::string_view text);

// The text as it is when it has at most `max` code points (max >= 1); else its
// first max - 1 code points, repaired, and "…".
std::string shortened(std::string_view text, size_t max);

// Bytes from a peer that may not be UTF-8: well-formed UTF-8 as it is, anything
// else read byte for byte as Windows-1252 (the five bytes that code leaves
// unassigned as the C1 controls of the same value).
std::string utf8_or_windows_1252(std::string_view bytes);

// The text repaired (valid_utf8), then trimmed (trim_white).
std::string valid_trimmed(std::string_view text);

// True when the text is empty or white space only.
inline bool is_blank(std::string_view text) { return trim_white(text).empty(); }

// Full Unicode lower- and upper-case mappings of ICU's root locale, whatever the
// process locale is; ill-formed subparts are replaced by U+FFFD first.
std::string to_lower(std::string_view text);
std::string to_upper(std::string_view text);

}  // namespace orvanta::text
