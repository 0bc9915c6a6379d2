#pragma once
// Reading known songs again after their files were changed (tag edits, undo, clean-up).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace orvanta {
struct AppState;
}

namespace orvanta::scanner {

// Re-reads the files into their library rows. Called with scan_lock held and db free.
void refresh_songs(AppState& state, const std::vector<std::pair<int64_t, std::string>>& songs);

}  // namespace orvanta::scanner
