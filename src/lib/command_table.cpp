// Every command of the program, registered by the folder that owns its feature.
#include "lib/commands.hpp"
#include "lib/settings.hpp"
#include "lib/tray.hpp"

namespace orvanta::commands {

void register_all_commands(Registry& r) {
  register_settings_commands(r);
  register_tray_commands(r);
}

}  // namespace orvanta::commands
