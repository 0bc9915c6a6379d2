/*
 * Finds the program's folders and builds the application state at start-up. The order matters:
 * folders are created before the database is opened in them, the database is migrated before
 * settings are read from it, and the state exists before the tray, watcher and scan that use it.
 * Failures in folder creation end the set-up, while standard exceptions from the tray or watcher
 * are logged and start-up goes on.
 */
#include "lib/setup.hpp"

#include <cstdlib>
#include <iostream>

#include "lib/database.hpp"
#include "lib/settings.hpp"
#include "lib/tray.hpp"
#include "scanner/scan_job.hpp"
#include "scanner/watcher.hpp"
#include "shell/file_scope.hpp"

namespace fs = std::filesystem;

namespace orvanta {

namespace {
// An unset, empty or relative variable falls back to HOME: XDG_DATA_HOME=data gives .local/share
// below the home folder.
fs::path xdg_folder(const char* var, const char* fallback_below_home) {
  const char* v = std::getenv(var);
  if (v && *v && fs::path(v).is_absolute()) return fs::path(v);
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw AppError::shell("No home folder is known (HOME is not set)");
  return fs::path(home) / fallback_below_home;
}

void create_folder(const fs::path& p) {
  std::error_code ec;
  fs::create_directories(p, ec);
  if (ec) throw AppError::io(ec);
}
}  // namespace

AppFolders resolve_folders() {
  return {xdg_folder("XDG_DATA_HOME", ".local/share") / kBundleId,
          xdg_folder("XDG_CACHE_HOME", ".cache") / kBundleId};
}

std::unique_ptr<AppState> setup_app(const AppFolders& folders, Services services) {
  fs::path artwork = folders.cache / "artwork";
  create_folder(folders.data);
  // Creating the artwork folder also creates the cache folder above it.
  create_folder(artwork);

  fs::path db_path = folders.data / "library.db";
  db::Connection conn = open_database(db_path.string());
  migrate_database(conn);

  services.scope->allow(artwork);

  std::error_code ignored;
  fs::remove_all(folders.cache / "clipboard", ignored);

  auto state = std::make_unique<AppState>(db_path, artwork, std::move(conn), services);
  state->cache_dir = folders.cache;

  try {
    build_tray(*state);
  } catch (const std::exception& e) {
    std::cerr << "tray: " << e.what() << std::endl;
  }

  bool any_folder = false;
  for (const std::string& folder : read_library_folders(*state)) {
    std::error_code ec;
    // The error code form does not throw for a folder that cannot be examined; it is skipped, as
    // an unmounted one would be.
    if (!fs::is_directory(folder, ec)) continue;
    services.scope->allow(folder);
    any_folder = true;
  }
  if (any_folder) {
    try {
      scanner::start_folder_watcher(*state);
    } catch (const std::exception& e) {
      std::cerr << "watcher: " << e.what() << std::endl;
    }
    scanner::start_library_scan(*state);
  }
  return state;
}

bool on_main_window_close_request(const std::string& window_label) { return window_label == "main"; }

}  // namespace orvanta
