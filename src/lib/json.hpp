#pragma once
// The one JSON type of the program: ordered_json keeps keys in insertion order,
// so every record comes out with its keys in the order they were written.
#include <nlohmann/json.hpp>
#include <string>

namespace orvanta {

using Json = nlohmann::ordered_json;

// An object with room for `keys` keys. Growing an object copies every value it
// holds (its keys are const, so its entries cannot move): an object that takes a
// long list and then more keys is made with room for all of them.
inline Json json_object(size_t keys) {
  Json j = Json::object();
  j.get_ref<Json::object_t&>().reserve(keys);
  return j;
}

// Serialises with invalid UTF-8 replaced by U+FFFD: file names and stream titles
// can hold any bytes.
inline std::string dump_json(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace orvanta
