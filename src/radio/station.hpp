#pragma once
// The station record shared by the saved list, the directory search and the page.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/json.hpp"

namespace orvanta::radio {

struct Station {
  int64_t id = 0;  // the radio_stations row id; 0 when not saved
  std::optional<std::string> uuid;
  std::string name;
  std::string url;
  std::optional<std::string> homepage;
  std::optional<std::string> favicon;
  std::optional<std::string> country;
  std::optional<std::string> codec;
  std::optional<int64_t> bitrate;
  std::optional<std::string> tags;
};

// All ten keys, in record order, null for absent values.
Json station_json(const Station& s);
Json stations_json(const std::vector<Station>& list);

// Reads a station from the page: name and url strings; id and bitrate integers;
// the other fields strings or null; other keys ignored. Throws
// std::invalid_argument with the reason.
Station station_from_json(const Json& v);

}  // namespace orvanta::radio
