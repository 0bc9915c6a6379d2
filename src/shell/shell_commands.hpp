#pragma once
// The shell's own commands (plugin:event|listen, plugin:dialog|open, ...), checked
// against the page capability of the two windows.
#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/page_calls.hpp"

namespace orvanta::shell {

// Whether the capability of the `main` and `mini` windows admits this shell command.
bool capability_allows(const std::string& name);

commands::Outcome run_shell_command(const Services& services, const InvokeRequest& request);

}  // namespace orvanta::shell
