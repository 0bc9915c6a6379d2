#pragma once
// The window commands (main window, mini player) and the About section's commands.
#include <optional>
#include <string>

namespace orvanta::commands {
class Registry;
}

namespace orvanta::shell {

// The address open_developer_link opens for a kind ("website" or "email", exact),
// or nullopt for any other kind.
std::optional<std::string> developer_link_target(const std::string& kind);

void register_window_commands(commands::Registry& r);

// The window-event rule: a close request of `main` is turned into hiding it.
// Returns true when the close must be cancelled.
bool on_main_window_close_request(const std::string& window_label);

}  // namespace orvanta::shell
