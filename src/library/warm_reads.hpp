#pragma once
// Start-up warming of the lists the page opens on.
#include "lib/app_state.hpp"
#include "lib/commands.hpp"

namespace orvanta::library {

// Asks, in the background, for the song list in title order and the album grid
// by name, the page's first views: the database pages come into memory and the
// answers wait in the read cache while the page is still loading. The state
// and the registry must outlive the task (both live until the process ends).
void warm_library_reads(AppState& state, const commands::Registry& registry);

}  // namespace orvanta::library
