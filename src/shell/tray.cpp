/*
 * Connects the tray with the player in both directions. Menu choices go out as player-command
 * events to the main page or as window calls, and the page reports its song through now_playing,
 * which refreshes the menu's texts.
 */
#include "shell/tray.hpp"

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/events.hpp"
#include "lib/platform.hpp"
#include "lib/text.hpp"

namespace orvanta::shell {

std::string now_playing_label(const std::optional<std::string>& title, const std::optional<std::string>& artist) {
  // An artist without a title is ignored.
  if (!title || title->empty()) return "Nothing playing";
  std::string label = *title;
  if (artist && !artist->empty()) label += " \u2014 " + *artist;
  return text::shortened(label, 60);
}

void build_tray(AppState& state) {
  // The menu handler keeps this pointer, so the state must outlive the tray.
  AppState* st = &state;
  state.platform().build_tray([st](const std::string& id) {
    if (id == "toggle" || id == "next" || id == "prev") {
      // Failures are swallowed so that no exception escapes into the platform's menu callback.
      try {
        Json payload = Json::object();
        payload["action"] = id;
        st->events().emit_to("main", "player-command", payload);
      } catch (...) {
      }
    } else if (id == "show") {
      st->platform().show_main_window();
    } else if (id == "mini") {
      try {
        st->platform().toggle_mini_window();
      } catch (...) {
      }
    }
  });
}

void register_tray_commands(commands::Registry& r) {
  r.add("now_playing", [](commands::Call& c) -> Json {
    auto title = commands::arg_opt_string(c, "title");
    auto artist = commands::arg_opt_string(c, "artist");
    bool playing = commands::arg_bool(c, "playing");
    std::string label = now_playing_label(title, artist);
    // Same test as in the label, so the tooltip shows the app's name instead of "Nothing playing".
    bool no_title = !title || title->empty();
    try {
      c.app().platform().set_tray_state(label, playing ? "Pause" : "Play", no_title ? "Orvanta" : label);
    } catch (...) {
    }
    return nullptr;
  });
}

}  // namespace orvanta::shell
