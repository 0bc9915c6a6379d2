#pragma once
// The folder watcher: inotify on every library folder, debounced batches of
// changed paths handled under scan_lock.
namespace orvanta {
struct AppState;
}

namespace orvanta::scanner {

class FolderWatcher;

// Starts (or restarts, or stops when watching is off) the watcher over the
// library folders. Throws AppError when it cannot watch.
void start_folder_watcher(AppState& state);

}  // namespace orvanta::scanner
