#pragma once
// The one JSON type of the program: ordered_json keeps keys in insertion order,
// so every record comes out with its keys in the order they were written.
#include <nlohmann/json.hpp>

#include <string>

namespace orvanta {

using Json = nlohmann::ordered_json;

// Serialises with invalid UTF-8 replaced by U+FFFD: file names and stream titles
// can hold any bytes.
inline std::string dump_json(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Text with invalid UTF-8 sequences replaced by U+FFFD.
std::string valid_utf8(std::string_view text);

}  // namespace orvanta
