/*
 * Turns station records into JSON objects and back. Writing gives every key a value, with null for
 * an absent optional. Reading goes through small typed getters that share one key lookup and throw
 * at the first field that doesn't fit, so a half-read station is never returned.
 */
#include "radio/station.hpp"

#include <limits>
#include <stdexcept>

#include "lib/commands.hpp"

namespace orvanta::radio {

namespace {

Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// Null means the key is missing, while a JSON null comes back as a pointer to that value. The
// pointer refers into obj and is good only while obj stays unchanged.
const Json* field(const Json& obj, const char* key) {
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

std::string required_text(const Json& obj, const char* key) {
  const Json* v = field(obj, key);
  if (!v) throw std::invalid_argument(std::string("missing field `") + key + "`");
  if (!v->is_string()) throw std::invalid_argument(commands::type_reason(*v, "a string"));
  return v->get<std::string>();
}

std::optional<std::string> optional_text(const Json& obj, const char* key) {
  const Json* v = field(obj, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw std::invalid_argument(commands::type_reason(*v, "a string"));
  return v->get<std::string>();
}

std::optional<int64_t> optional_i64(const Json& obj, const char* key) {
  const Json* v = field(obj, key);
  if (!v || v->is_null()) return std::nullopt;
  // This test has to come before is_number_integer, which is true for unsigned numbers too and
  // would let a large one skip the range check. 9223372036854775808, one past the int64_t maximum,
  // is refused here instead of turning negative.
  if (v->is_number_unsigned()) {
    uint64_t u = v->get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      throw std::invalid_argument("invalid value: integer `" + std::to_string(u) + "`, expected i64");
    return static_cast<int64_t>(u);
  }
  if (v->is_number_integer()) return v->get<int64_t>();
  throw std::invalid_argument(commands::type_reason(*v, "i64"));
}

}  // namespace

Json station_json(const Station& s) {
  Json j = Json::object();
  j["id"] = s.id;
  j["uuid"] = opt(s.uuid);
  j["name"] = s.name;
  j["url"] = s.url;
  j["homepage"] = opt(s.homepage);
  j["favicon"] = opt(s.favicon);
  j["country"] = opt(s.country);
  j["codec"] = opt(s.codec);
  j["bitrate"] = s.bitrate ? Json(*s.bitrate) : Json(nullptr);
  j["tags"] = opt(s.tags);
  return j;
}

Json stations_json(const std::vector<Station>& list) {
  Json out = Json::array();
  for (const auto& s : list) out.push_back(station_json(s));
  return out;
}

Station station_from_json(const Json& v) {
  if (!v.is_object()) throw std::invalid_argument(commands::type_reason(v, "struct Station"));
  Station s;
  const Json* id = field(v, "id");
  // optional_i64 treats null like a missing key, so without this check a null id would pass as 0.
  // A missing id is allowed and does become 0, the mark of an unsaved station.
  if (id && id->is_null()) throw std::invalid_argument(commands::type_reason(*id, "i64"));
  s.id = optional_i64(v, "id").value_or(0);
  s.uuid = optional_text(v, "uuid");
  s.name = required_text(v, "name");
  s.url = required_text(v, "url");
  s.homepage = optional_text(v, "homepage");
  s.favicon = optional_text(v, "favicon");
  s.country = optional_text(v, "country");
  s.codec = optional_text(v, "codec");
  s.bitrate = optional_i64(v, "bitrate");
  s.tags = optional_text(v, "tags");
  return s;
}

}  // namespace orvanta::radio
