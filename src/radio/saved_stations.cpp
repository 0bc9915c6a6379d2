/*
 * Keeps the user's stations in the radio_stations table. Reading and saving share one select and
 * one row mapping, so a station just saved comes back in the same form as a listed one. Callers
 * pass the connection in and hold its lock for the whole call.
 */
#include "radio/saved_stations.hpp"

#include "lib/text.hpp"

namespace orvanta::radio {

namespace {

// The column order is fixed by the indexes in station_from_row; a column added or moved here has
// to change there as well.
const std::string kStationSelect =
    "SELECT id, uuid, name, url, homepage, favicon, country, codec, bitrate, tags FROM radio_stations";

Station station_from_row(const db::Statement& st) {
  Station s;
  s.id = st.get_i64(0);
  s.uuid = st.opt_text(1);
  s.name = st.get_text(2);
  s.url = st.get_text(3);
  s.homepage = st.opt_text(4);
  s.favicon = st.opt_text(5);
  s.country = st.opt_text(6);
  s.codec = st.opt_text(7);
  s.bitrate = st.opt_i64(8);
  s.tags = st.opt_text(9);
  return s;
}

bool is_web_link(const std::string& url) {
  return (url.size() >= 7 && url.compare(0, 7, "http://") == 0) ||
         (url.size() >= 8 && url.compare(0, 8, "https://") == 0);
}

}  // namespace

std::vector<Station> saved_stations(db::Connection& conn) {
  auto st = conn.prepare(kStationSelect + " ORDER BY name COLLATE NOCASE");
  std::vector<Station> out;
  while (st.step()) out.push_back(station_from_row(st));
  return out;
}

Station save_station(db::Connection& conn, const Station& station) {
  std::string url = text::valid_trimmed(station.url);
  if (!is_web_link(url)) throw AppError::msg("Radio links start with http:// or https://");
  std::string name = text::valid_trimmed(station.name);
  if (name.empty()) name = "Radio";

  std::optional<int64_t> id;
  {
    // A station with a uuid is matched by that alone, one without by its trimmed URL.
    auto st = station.uuid ? conn.prepare("SELECT id FROM radio_stations WHERE uuid = ?1")
                           : conn.prepare("SELECT id FROM radio_stations WHERE url = ?1");
    if (station.uuid)
      st.bind_values(*station.uuid);
    else
      st.bind_values(url);
    if (st.step()) id = st.get_i64(0);
  }
  // A station already there is not updated: saving it again under a new name returns the row with
  // its old name.
  if (!id) {
    conn.prepare(
            "INSERT INTO radio_stations (uuid, name, url, homepage, favicon, country, codec, bitrate, tags, "
            "added_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)")
        .bind_values(station.uuid, name, url, station.homepage, station.favicon, station.country, station.codec,
                     station.bitrate, station.tags, db::now_seconds())
        .exec();
    // Has to be read before any other insert on this connection, which would change it.
    id = conn.last_insert_rowid();
  }
  auto st = conn.prepare(kStationSelect + " WHERE id = ?1");
  st.bind_values(*id);
  if (!st.step()) throw AppError::sql("Query returned no rows");
  return station_from_row(st);
}

// An id without a row deletes nothing and is not an error.
void remove_station(db::Connection& conn, int64_t id) {
  conn.prepare("DELETE FROM radio_stations WHERE id = ?1").bind_values(id).exec();
}

}  // namespace orvanta::radio
