#pragma once
// The window commands (main window, mini player) and the About section's commands.
#include <optional>
#include <string>

namespace orvanta::commands {
class Registry;
}

namespace orvanta {

// The address open_developer_link opens for a kind ("website" or "email", exact),
// or nullopt for any other kind.
std::optional<std::string> developer_link_target(const std::string& kind);

void register_window_commands(commands::Registry& r);

}  // namespace orvanta
