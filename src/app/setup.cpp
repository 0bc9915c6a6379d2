/*
 * Prepares the folders, the database and the AppState that calls work on, and takes the state down
 * at exit. setup_app goes in order of need: a writable, migrated database comes first, AppState
 * then takes over its connection, and the tray, watcher and first scan work on that state. A
 * folder or database failure throws, while a tray or watcher failure is only logged. shut_down_app
 * ends the background work before it closes the connection.
 */
#include "app/setup.hpp"

#include <cstdlib>
#include <iostream>

#include "lib/database.hpp"
#include "lib/file_scope.hpp"
#include "lib/settings.hpp"
#include "library/warm_reads.hpp"
#include "scanner/scan_job.hpp"
#include "scanner/watcher.hpp"
#include "shell/tray.hpp"

namespace fs = std::filesystem;

namespace orvanta {

namespace {
fs::path xdg_folder(const char* var, const char* fallback_below_home) {
  const char* v = std::getenv(var);
  // An unset, empty or relative value is ignored: XDG_DATA_HOME="data" gives $HOME/.local/share.
  // HOME is needed only in that case.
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
  return {xdg_folder("XDG_DATA_HOME", ".local/share") / kBundleId, xdg_folder("XDG_CACHE_HOME", ".cache") / kBundleId};
}

std::unique_ptr<AppState> setup_app(const AppFolders& folders, Services services) {
  fs::path artwork = folders.cache / "artwork";
  create_folder(folders.data);
  create_folder(artwork);

  fs::path db_path = folders.data / "library.db";
  db::Connection conn = open_database(db_path.string());
  // Tested before the migration, which has to write; SQLite can open a write-protected file for
  // reading without an error.
  if (conn.read_only())
    throw AppError::io_text("the library file " + db_path.string() + " is read-only, so nothing could be saved");
  migrate_database(conn);

  services.scope->allow(artwork);

  std::error_code ignored;
  // Clears what an earlier run's clipboard copy left. A failure is harmless to the start, so it is
  // dropped.
  fs::remove_all(folders.cache / "clipboard", ignored);

  auto state = std::make_unique<AppState>(db_path, artwork, std::move(conn), services);
  state->cache_dir = folders.cache;

  try {
    shell::build_tray(*state);
  } catch (const std::exception& e) {
    std::cerr << "tray: " << e.what() << std::endl;
  }

  bool any_folder = false;
  for (const std::string& folder : read_library_folders(*state)) {
    std::error_code ec;
    // A folder that is absent now, such as one on an unmounted drive, is skipped without being
    // removed from the list. If none is present, neither watcher nor scan starts.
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

void shut_down_app(AppState& state) {
  // Every job is asked to stop (a scan ends after the batch it writes, the
  // loudness analysis after the songs it measures, an export as if cancelled),
  // the watcher and the relay are stopped, and all of them are waited for.
  state.stop_background_work();
  {
    // This lock is released before the library's is taken, so the two are not held together here.
    // The reader's connection goes first because an open reader can keep the TRUNCATE checkpoint
    // below from completing.
    auto reader = state.version_reader.lock();
    reader->conn.reset();
    reader->unavailable = true;
  }
  // Held to the end of the function, so no other holder of the lock can come between the
  // checkpoint and the close. Failures of the two steps before the close are logged and do not
  // prevent it.
  auto db = state.db.lock();
  // The album grid for the next start's first ask.
  try {
    library::keep_album_list_for_next_start(state, *db);
  } catch (const std::exception& e) {
    std::cerr << "library: the album grid was not kept for the next start: " << e.what() << std::endl;
  }
  try {
    db->exec("PRAGMA wal_checkpoint(TRUNCATE)");
  } catch (const std::exception& e) {
    std::cerr << "library: " << e.what() << std::endl;
  }
  db->close();
}

}  // namespace orvanta
