#pragma once
// The settings record's commands: reading it, the clean-up patterns and the composer fallback.
namespace orvanta::commands {
class Registry;
}

namespace orvanta::library {

void register_settings_commands(commands::Registry& r);

}  // namespace orvanta::library
