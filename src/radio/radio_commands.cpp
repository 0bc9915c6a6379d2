/*
 * Connects the page's radio commands to the relay, the station directory and the saved stations.
 * Each handler reads its arguments, calls the matching function and turns the result into JSON.
 * The relay is created by the first stream request and kept in the app state, so later requests
 * only register another key with it.
 */
#include "radio/radio_commands.hpp"

#include <stdexcept>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/events.hpp"
#include "lib/text.hpp"
#include "lib/user_labels.hpp"
#include "radio/directory.hpp"
#include "radio/relay_server.hpp"
#include "radio/saved_stations.hpp"

namespace orvanta::radio {

std::string radio_stream_url(AppState& state, const std::string& key, const std::string& url) {
  // The guard is held until the return, so two first calls at once cannot each start a relay.
  auto relay = state.parts.of<StreamRelay>().lock();
  if (!*relay) {
    // Only the pointer is captured, and connection threads use it later, so the event sink has to
    // outlive the relay.
    EventSink* events = state.services.events;
    *relay = StreamRelay::start([events](const std::string& k, const std::string& title) {
      if (!events) return;
      Json payload = Json::object();
      payload["key"] = k;
      payload["title"] = title;
      emit_quietly(*events, "radio-title", payload);
    });
  }
  return (*relay)->add(key, url);
}

void register_radio_commands(commands::Registry& r) {
  using commands::Call;
  r.add("radio_stream_url", [](Call& c) -> Json {
    std::string key = commands::arg_string(c, "key");
    std::string url = commands::arg_string(c, "url");
    return radio_stream_url(c.app(), key, url);
  });

  r.add(
      "radio_search",
      [](Call& c) -> Json {
        std::string query = commands::arg_string(c, "query");
        return stations_json(search_station_directory(query, c.app().stop_token()));
      },
      commands::Pool::Blocking);

  r.add("radio_stations", [](Call& c) -> Json {
    // The inner scope gives the database back before the JSON is built.
    std::vector<Station> list;
    {
      auto conn = c.app().db.lock();
      list = saved_stations(*conn);
    }
    return stations_json(list);
  });

  r.add("radio_save", [](Call& c) -> Json {
    Station station;
    try {
      station = station_from_json(commands::arg_value(c, "station"));
    } catch (const std::invalid_argument& e) {
      commands::record_error(c, "station", e.what());
    }
    // The name is measured trimmed, so surrounding white space does not count towards its size.
    check_name_size("The station name", text::trim_white(station.name));
    Station saved;
    {
      auto conn = c.app().db.lock();
      saved = save_station(*conn, station);
    }
    return station_json(saved);
  });

  r.add("radio_remove", [](Call& c) -> Json {
    int64_t id = commands::arg_i64(c, "id");
    auto conn = c.app().db.lock();
    remove_station(*conn, id);
    return nullptr;
  });
}

}  // namespace orvanta::radio
