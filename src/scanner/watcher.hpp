#pragma once
// The folder watcher: inotify on every library folder, debounced batches of
// changed paths handled under scan_lock.
#include <chrono>
#include <stop_token>
#include <string>
#include <vector>

namespace orvanta {
struct AppState;
}

namespace orvanta::scanner {

class FolderWatcher;
struct WatchBatch;

inline constexpr std::chrono::milliseconds kWatchDebounce{2000};

// Starts (or restarts, or stops when watching is off) the watcher over the
// library folders; a folder that is not there is watched once it appears.
// Throws AppError when it cannot watch. The old watcher is stopped without
// holding any lock while its threads end.
void start_folder_watcher(AppState& state);
void start_folder_watcher(AppState& state, std::chrono::milliseconds debounce);

// For a rescan: the running watcher looks at every library folder again (one
// that is back is watched again); with none running, one is started as
// start_folder_watcher does. Throws AppError when it cannot watch.
void refresh_folder_watcher(AppState& state);

// What a watcher's handler knows: the state and the folder list it was started with.
struct WatchContext {
  AppState* state = nullptr;
  std::vector<std::string> folders;
};

// Handles one batch under scan_lock: vanished paths marked missing, new and
// changed audio files read, the clean-up batch and library-changed when rows
// changed. Reports nothing; a lost-events batch starts a library scan. Gives
// way to a stop request wherever it waits or loops (scan_lock, the folder walk,
// the look-ups, the reading between files), so neither a restart nor the way
// out waits for a whole scan or batch; what was committed stays.
void apply_watch_events(const WatchContext& ctx, const WatchBatch& batch, std::stop_token stop);

}  // namespace orvanta::scanner
