#pragma once
// Start-up: the per-user folders, the library database, the file-serving scope,
// the tray, and the first scan and watcher.
#include <filesystem>
#include <memory>

#include "lib/about.hpp"
#include "lib/app_state.hpp"

namespace orvanta {

inline constexpr const char* kBundleId = about::kBundleId;

struct AppFolders {
  std::filesystem::path data;   // $XDG_DATA_HOME/com.brenmoor.orvanta
  std::filesystem::path cache;  // $XDG_CACHE_HOME/com.brenmoor.orvanta
};

// The XDG folders joined with the bundle identifier. Throws AppError when no home folder is known.
AppFolders resolve_folders();

// Runs the set-up steps and returns the state to register. Throws AppError on a fatal step.
std::unique_ptr<AppState> setup_app(const AppFolders& folders, Services services);

// The way out, in this order: asks every job to stop, waits for them (and for
// the watcher and the relay), keeps the album grid for the next start, folds the
// write-ahead log back and closes the library's connection. Nothing may use the
// library afterwards; the process exits next.
void shut_down_app(AppState& state);

}  // namespace orvanta
