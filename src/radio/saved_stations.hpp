#pragma once
// The user's saved stations in the radio_stations table.
#include <cstdint>
#include <vector>

#include "lib/db.hpp"
#include "radio/station.hpp"

namespace orvanta::radio {

// Every saved station, ordered by name (NOCASE).
std::vector<Station> saved_stations(db::Connection& conn);
// Saves a station unless a copy is saved (same uuid; or, without uuid, the same
// trimmed link) and returns the row that stands in the table.
// AppError "Radio links start with http:// or https://" for any other link.
Station save_station(db::Connection& conn, const Station& station);
void remove_station(db::Connection& conn, int64_t id);

}  // namespace orvanta::radio
