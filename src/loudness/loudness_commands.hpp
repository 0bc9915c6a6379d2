#pragma once
// The page's loudness command: loudness_status.
#include "lib/json.hpp"

namespace orvanta {
struct AppState;
}
namespace orvanta::commands {
class Registry;
}

namespace orvanta::loudness {
Json loudness_status(AppState& state);
void register_loudness_commands(commands::Registry& r);
}  // namespace orvanta::loudness
