#pragma once
// The one entry for JSON texts from outside the process: the page's request
// bodies, answers from the network, the environment and what is kept on disk. The parse itself keeps its own stack, but
// copying, comparing, printing and converting a value recurse once per level, so a text nested deeper than
// kJsonNestingLimit is refused before any value is built. Values are built in time linear in the text, wide as well
// as deep: an array of a million objects, or an object of a million keys, costs no more than a million numbers.
#include <optional>
#include <string>
#include <string_view>

#include "lib/json.hpp"

namespace orvanta {

// Arrays and objects inside each other, at most; far beyond any real answer.
inline constexpr size_t kJsonNestingLimit = 512;

// The value of `text`. Throws std::invalid_argument with the reader's reason
// (without nlohmann's "[json.exception...] " tag, cut to a readable length) when
// the text is not JSON or nests too deep. A key given twice in one object keeps
// its first place and its last value, as nlohmann's own reader does.
Json parse_outside_json(std::string_view text);

// The reason given for an object that holds `key` twice.
using DuplicateKeyReason = std::string (*)(const std::string& key);

// As parse_outside_json, and refuses an object that holds a key twice with
// std::invalid_argument(duplicate_reason(key)).
Json parse_outside_json_unique(std::string_view text, DuplicateKeyReason duplicate_reason);

// The value of `text`, or none when it is not JSON or nests too deep.
std::optional<Json> read_outside_json(std::string_view text);

// True when no array or object of `text` lies deeper than `limit` levels
// (strings are skipped; a text that is not JSON is measured as far as it goes).
bool nests_within(std::string_view text, size_t limit);

}  // namespace orvanta
