/*
 * Searches an online directory of radio stations and turns its JSON answers into Station records.
 * search_station_directory asks twice with one client, and read_directory_answer checks each
 * answer and appends to the shared `out`, with `seen` carrying the uuids from the first search
 * into the second. The field readers throw std::invalid_argument for a missing field or a wrong
 * type, which the search turns into an AppError. A failure in either request ends the search with
 * no partial list.
 */
#include "radio/directory.hpp"

#include <cstdlib>
#include <limits>
#include <memory>
#include <stdexcept>

#include "lib/app_error.hpp"
#include "lib/commands.hpp"
#include "lib/json_input.hpp"
#include "lib/text.hpp"
#include "radio/http_agent.hpp"
#include "radio/network_config.hpp"

namespace orvanta::radio {

namespace {

constexpr size_t kAnswerLimit = 10'485'760;
// A failure text quotes at most this many characters of the answer.
constexpr size_t kQuoteLimit = 200;

// Parses JSON and refuses any object holding a key twice.
Json parse_strict(std::string_view body) {
  return parse_outside_json_unique(body, [](const std::string& key) { return "duplicate field `" + key + "`"; });
}

// Null means the key is absent; a JSON null comes back as a pointer to it. The pointer leads into
// `row` and must not outlive it.
const Json* member(const Json& row, const char* key) {
  auto it = row.find(key);
  return it == row.end() ? nullptr : &*it;
}

std::string required_text(const Json& row, const char* key) {
  const Json* v = member(row, key);
  if (!v) throw std::invalid_argument(std::string("missing field `") + key + "`");
  if (!v->is_string()) throw std::invalid_argument(commands::type_reason(*v, "a string"));
  return v->get<std::string>();
}

std::optional<std::string> optional_text(const Json& row, const char* key) {
  const Json* v = member(row, key);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) throw std::invalid_argument(commands::type_reason(*v, "a string"));
  return v->get<std::string>();
}

// Only whole numbers that fit int64_t pass: 9223372036854775808 arrives as unsigned and is
// refused, as is 1.0, which the parser holds as a float.
int64_t integer(const Json& v) {
  if (v.is_number_unsigned()) {
    uint64_t u = v.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      throw std::invalid_argument("invalid value: integer `" + std::to_string(u) + "`, expected i64");
    return static_cast<int64_t>(u);
  }
  if (v.is_number_integer()) return v.get<int64_t>();
  throw std::invalid_argument(commands::type_reason(v, "i64"));
}

std::optional<std::string> non_empty(std::optional<std::string> v) {
  if (v && v->empty()) return std::nullopt;
  return v;
}

bool is_playable_codec(const std::string& codec) {
  return codec == "MP3" || codec == "AAC" || codec == "OGG" || codec == "AAC+";
}

// Only `value` is escaped; `key` goes in as it stands and must be a plain parameter name.
std::string query_url(const std::string& base, const char* key, const std::string& value) {
  return base + "/json/stations/search?" + key + "=" + http::url_component(value) +
         "&hidebroken=true&order=clickcount&reverse=true&limit=60";
}

}  // namespace

std::string station_directory_base() {
  const char* env = std::getenv("ORVANTA_STATION_DIRECTORY");
  // A variable set to nothing counts as unset. Trailing slashes are then cut, because query_url
  // begins its path with one.
  std::string base = env && *env ? env : config::kStationDirectory;
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

void read_directory_answer(std::string_view body, std::unordered_set<std::string>& seen, std::vector<Station>& out) {
  Json answer = parse_strict(body);
  if (!answer.is_array()) throw std::invalid_argument(commands::type_reason(answer, "a sequence"));
  // Every row is read before any is kept: one bad row refuses the whole answer.
  struct Row {
    Station station;
    std::string codec;
    int64_t hls = 0;
  };
  std::vector<Row> rows;
  rows.reserve(answer.size());
  for (const Json& row : answer) {
    if (!row.is_object()) throw std::invalid_argument(commands::type_reason(row, "struct DirectoryStation"));
    Row r;
    r.station.uuid = required_text(row, "stationuuid");
    r.station.name = text::valid_trimmed(required_text(row, "name"));
    r.station.url = required_text(row, "url_resolved");
    r.station.homepage = non_empty(optional_text(row, "homepage"));
    auto favicon = optional_text(row, "favicon");
    if (favicon && favicon->size() >= 8 && favicon->compare(0, 8, "https://") == 0) r.station.favicon = favicon;
    r.station.country = non_empty(optional_text(row, "country"));
    // Upper case first, so a row's "mp3" matches the codec list.
    r.codec = text::to_upper(optional_text(row, "codec").value_or(""));
    if (const Json* b = member(row, "bitrate"); b && !b->is_null()) {
      int64_t bitrate = integer(*b);
      if (bitrate > 0) r.station.bitrate = bitrate;
    }
    r.station.tags = non_empty(optional_text(row, "tags"));
    // Absent means 0, but a present null is refused by integer(), unlike for the bitrate.
    if (const Json* h = member(row, "hls")) r.hls = integer(*h);
    rows.push_back(std::move(r));
  }
  for (auto& r : rows) {
    if (r.hls != 0 || !is_playable_codec(r.codec) || r.station.url.empty()) continue;
    // Tested after the playable check, so an unplayable row doesn't use up its uuid. The
    // dereference holds because required_text filled it.
    if (!seen.insert(*r.station.uuid).second) continue;
    r.station.codec = r.codec;
    out.push_back(std::move(r.station));
  }
}

std::vector<Station> search_station_directory(const std::string& query, std::stop_token stop) {
  std::string trimmed = text::valid_trimmed(query);
  std::string base = station_directory_base();
  auto client = http_agent(std::chrono::seconds(15));
  std::vector<Station> out;
  std::unordered_set<std::string> seen;
  // The order matters: a station found by both name and tag stays among the name matches.
  for (const char* key : {"name", "tag"}) {
    auto body = client->get_body(query_url(base, key, trimmed), kAnswerLimit, {}, stop);
    if (!body.ok) {
      if (body.too_long) throw AppError::msg("Unexpected answer from the station directory: " + body.error);
      throw AppError::msg("Couldn't reach the station directory: " + body.error);
    }
    try {
      read_directory_answer(body.text, seen, out);
    } catch (const std::invalid_argument& e) {
      throw AppError::msg("Unexpected answer from the station directory: " + text::shortened(e.what(), kQuoteLimit));
    }
  }
  return out;
}

}  // namespace orvanta::radio
