#pragma once
// The commands of play history and listening statistics: played, listening_stats.
namespace orvanta::commands {
class Registry;
}

namespace orvanta::stats {

void register_stats_commands(commands::Registry& r);

}  // namespace orvanta::stats
