#pragma once
// The program's command table: every command, registered by the folder that owns its feature.
#include "lib/commands.hpp"

namespace orvanta::commands {

// The registry of every command, built once on first use by register_all_commands.
const Registry& registry();
void register_all_commands(Registry& r);

}  // namespace orvanta::commands
