#include "shell/tray.hpp"

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/events.hpp"
#include "lib/platform.hpp"

namespace orvanta::shell {

namespace {
// Unicode scalar values of UTF-8 text.
std::u32string to_u32(const std::string& s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : 4;
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (size_t k = 1; k < len && i + k < s.size(); ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
    out.push_back(cp);
    i += len;
  }
  return out;
}

std::string to_utf8(const std::u32string& s) {
  std::string out;
  for (char32_t cp : s) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}
}  // namespace

std::string now_playing_label(const std::optional<std::string>& title, const std::optional<std::string>& artist) {
  if (!title || title->empty()) return "Nothing playing";
  std::string label = *title;
  if (artist && !artist->empty()) label += " \u2014 " + *artist;
  std::u32string chars = to_u32(valid_utf8(label));
  if (chars.size() > 60) {
    chars.resize(59);
    return to_utf8(chars) + "\u2026";
  }
  return label;
}

void build_tray(AppState& state) {
  AppState* st = &state;
  state.platform().build_tray([st](const std::string& id) {
    if (id == "toggle" || id == "next" || id == "prev") {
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
    bool no_title = !title || title->empty();
    try {
      c.app().platform().set_tray_state(label, playing ? "Pause" : "Play", no_title ? "Orvanta" : label);
    } catch (...) {
    }
    return nullptr;
  });
}

}  // namespace orvanta::shell
