#pragma once
// The reads kept ahead of the page's asks, each computed in the background on a
// connection of its own: the page's first views at start-up, and the listening
// statistics' view of the library at start-up and after every change of the
// library, so that the first call after one finds it built or begun.
#include "lib/app_state.hpp"
#include "shell/event_hub.hpp"

namespace orvanta {

// `state` must outlive the program's event hub and its tasks.
void start_warming(AppState& state, shell::EventHub& hub);

}  // namespace orvanta
