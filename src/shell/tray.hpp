#pragma once
// The tray menu (built through the platform layer) and the now-playing command.
#include <optional>
#include <string>

namespace orvanta {
struct AppState;
namespace commands {
class Registry;
}
}  // namespace orvanta

namespace orvanta::shell {

// Builds the tray with its menu; throws when the platform cannot.
void build_tray(AppState& state);

// The text of the menu's now-playing line.
std::string now_playing_label(const std::optional<std::string>& title, const std::optional<std::string>& artist);

void register_tray_commands(commands::Registry& r);

}  // namespace orvanta::shell
