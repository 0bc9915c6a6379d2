#pragma once
// The one shared state of the running program, built by setup_app and reached by
// every command and background job.
#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "lib/db.hpp"
#include "lib/read_cache.hpp"

namespace orvanta {

class EventSink;
class Platform;
class FileScope;
namespace radio { class StreamRelay; }
namespace scanner { class FolderWatcher; }

// A value behind a mutex. Locks are plain std::mutex: a holder that threw has
// already released it, so nothing is ever "poisoned".
template <class T>
class Guarded {
 public:
  template <class... A>
  explicit Guarded(A&&... a) : value_(std::forward<A>(a)...) {}
  class Lock {
   public:
    Lock(std::mutex& m, T& v) : lock_(m), v_(v) {}
    T& operator*() { return v_; }
    T* operator->() { return &v_; }
   private:
    std::unique_lock<std::mutex> lock_;
    T& v_;
  };
  Lock lock() { return Lock(m_, value_); }

 private:
  std::mutex m_;
  T value_;
};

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

  std::filesystem::path db_path;
  std::filesystem::path artwork_dir;
  Guarded<db::Connection> db;
  // What reads of the library gave, kept while the database is unchanged.
  ReadCache read_cache;
  // A connection that reads the data version only (lib/current_version.hpp).
  Guarded<VersionReader> version_reader;
  std::mutex scan_lock;
  Guarded<std::optional<std::filesystem::path>> last_export;
  Guarded<std::shared_ptr<radio::StreamRelay>> radio_relay;
  Guarded<std::shared_ptr<scanner::FolderWatcher>> watcher;
  std::atomic<bool> scan_running{false};
  std::atomic<bool> loudness_running{false};
  std::atomic<bool> exporting{false};
  std::atomic<bool> export_cancel{false};

  // The application handle: what the shell offers to commands and jobs.
  Services services;
  std::filesystem::path cache_dir;

  EventSink& events() const { return *services.events; }
  Platform& platform() const { return *services.platform; }
  FileScope& scope() const { return *services.scope; }
};

}  // namespace orvanta
