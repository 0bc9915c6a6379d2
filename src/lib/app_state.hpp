#pragma once
// The one shared state of the running program, built by setup_app and reached by
// every command and background job.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "lib/app_error.hpp"
#include "lib/db.hpp"
#include "lib/guarded.hpp"
#include "lib/jobs.hpp"
#include "lib/parts.hpp"
#include "lib/read_cache.hpp"
#include "lib/work_lock.hpp"

namespace orvanta {

class EventSink;
class Platform;
class FileScope;

// The connection current_version reads on, opened on first use.
struct VersionReader {
  std::optional<db::Connection> conn;
  bool unavailable = false;  // it could not be opened: the main connection is asked
};

// The services of the shell that commands and jobs use.
struct Services {
  EventSink* events = nullptr;
  Platform* platform = nullptr;
  FileScope* scope = nullptr;
};

struct AppState {
  AppState(std::filesystem::path db_file, std::filesystem::path artwork_folder, db::Connection connection,
           Services shell_services)
      : db_path(std::move(db_file)),
        artwork_dir(std::move(artwork_folder)),
        db(std::move(connection)),
        services(shell_services),
        cache_dir(artwork_dir.parent_path()) {}
  ~AppState() { stop_background_work(); }
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;

  std::filesystem::path db_path;
  std::filesystem::path artwork_dir;
  Guarded<db::Connection> db;
  // What reads of the library gave, kept while the database is unchanged.
  ReadCache read_cache;
  // A connection that reads the data version only (lib/current_version.hpp).
  Guarded<VersionReader> version_reader;
  // Held by whatever rewrites many files and rows at once (a scan, a watcher
  // batch, tag saves); a waiter can give up on it when asked to stop.
  WorkLock scan_lock;
  Guarded<std::optional<std::filesystem::path>> last_export;

  // The application handle: what the shell offers to commands and jobs.
  Services services;
  std::filesystem::path cache_dir;

  EventSink& events() const { return *services.events; }
  Platform& platform() const { return *services.platform; }
  FileScope& scope() const { return *services.scope; }

  // The program is asked to stop: every job, and every command's wait on the
  // network or on scan_lock, gives way. Nothing new starts afterwards.
  void request_stop() { jobs.request_stop(); }
  bool stop_requested() const { return jobs.stop_requested(); }
  std::stop_token stop_token() const { return jobs.stop_token(); }
  // scan_lock, held until the guard goes; a command that waits for it gives up
  // when the program is asked to stop, with AppError::quitting().
  std::unique_lock<WorkLock> hold_scan_lock() {
    if (!scan_lock.lock(stop_token())) throw AppError::quitting();
    return std::unique_lock<WorkLock>(scan_lock, std::adopt_lock);
  }

  // Asks every job to stop, drops the parts (each stops and waits for its
  // threads) and waits for the jobs. Nothing in the background uses the state
  // afterwards; the database stays open.
  void stop_background_work() {
    request_stop();
    parts.clear();
    jobs.join();
  }

  // The background work: long-lived parts started on demand, and jobs.
  Parts parts;
  Jobs jobs;
};

}  // namespace orvanta
