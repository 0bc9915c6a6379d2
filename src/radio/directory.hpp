#pragma once
// The public station directory: a search by name, then by tag, keeping the
// stations the player can play, each once, in the directory's order.
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "radio/station.hpp"

namespace orvanta::radio {

// The directory's base URL: ORVANTA_STATION_DIRECTORY when set, else the built-in one.
std::string station_directory_base();

// The full search: "Couldn't reach the station directory: ..." or
// "Unexpected answer from the station directory: ..." as AppError messages. A
// stop request ends the wait for an answer at once ("... the request was stopped").
std::vector<Station> search_station_directory(const std::string& query, std::stop_token stop = {});

// Reads one answer strictly and appends its playable, unseen stations to out.
// Throws std::invalid_argument with the reader's text for an unreadable answer.
void read_directory_answer(std::string_view body, std::unordered_set<std::string>& seen, std::vector<Station>& out);

}  // namespace orvanta::radio
