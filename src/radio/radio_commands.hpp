#pragma once
// The radio commands: radio_stream_url, radio_search, radio_stations, radio_save, radio_remove.
#include <string>

namespace orvanta {
struct AppState;
namespace commands {
class Registry;
}
}  // namespace orvanta

namespace orvanta::radio {

void register_radio_commands(commands::Registry& r);

// Starts the relay on first use, registers key -> url and gives the relay URL.
std::string radio_stream_url(AppState& state, const std::string& key, const std::string& url);

}  // namespace orvanta::radio
