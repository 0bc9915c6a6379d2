/*
 * Registers the commands with which a page shows windows, reads the app's name and version, and
 * opens the developer's links. Each handler reaches the desktop through the platform object, and
 * the link address is built here from a fixed set of kinds, so a page never supplies an address
 * itself.
 */
#include "shell/window_commands.hpp"

#include <cctype>

#include "lib/about.hpp"
#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/platform.hpp"

namespace orvanta::shell {

namespace {

// A mailto link's query value: everything outside the unreserved set percent-encoded.
std::string mailto_escape(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because a negative char would break both isalnum and the table index below. Each
  // byte is escaped by itself: a space becomes %20, and a UTF-8 é becomes %C3%A9.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> developer_link_target(const std::string& kind) {
  if (kind == "website") return std::string(about::kWebsiteUrl);
  if (kind == "email") {
    std::string link = "mailto:";
    link.append(about::kContactEmail).append("?subject=").append(mailto_escape(about::kProductName));
    return link;
  }
  return std::nullopt;
}

void register_window_commands(commands::Registry& r) {
  r.add("show_main_window", [](commands::Call& c) -> Json {
    c.app().platform().show_main_window();
    return nullptr;
  });
  // Creation failures arrive as "Couldn't open the mini player: {}"; other shell
  // failures as their own text.
  r.add("toggle_mini_player", [](commands::Call& c) -> Json {
    // Exceptions pass on to the caller here, unlike the tray's mini item, which swallows them.
    c.app().platform().toggle_mini_window();
    return nullptr;
  });
  r.add("app_info", [](commands::Call&) -> Json {
    Json info = Json::object();
    info["name"] = about::kProductName;
    info["version"] = about::kVersion;
    return info;
  });
  r.add("open_developer_link", [](commands::Call& c) -> Json {
    std::string kind = commands::arg_string(c, "kind");
    auto target = developer_link_target(kind);
    // Unknown kinds are refused before the platform is asked to open anything.
    if (!target) throw AppError::msg("Unknown link");
    c.app().platform().open_uri(*target);
    return nullptr;
  });
}

// The label must match exactly; other windows get false.
bool on_main_window_close_request(const std::string& window_label) { return window_label == "main"; }

}  // namespace orvanta::shell
