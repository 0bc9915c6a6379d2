#include "scanner/watcher.hpp"

#include <sys/stat.h>

#include <algorithm>

#include "lib/app_state.hpp"
#include "lib/database.hpp"
#include "lib/events.hpp"
#include "lib/jobs.hpp"
#include "lib/settings.hpp"
#include "lib/text.hpp"
#include "scanner/audio_walk.hpp"
#include "scanner/folder_watcher.hpp"
#include "scanner/ingest.hpp"
#include "scanner/path_rules.hpp"
#include "scanner/scan_job.hpp"

namespace fs = std::filesystem;

namespace orvanta::scanner {

namespace {

// The first library folder holding the path, when the scan would read there
// (no hidden folder on the way, the folder's own name not hidden).
const std::string* scanned_folder_of(const std::vector<std::string>& folders, const std::string& path) {
  for (const auto& f : folders) {
    if (!folder_contains(f, path)) continue;
    auto parts = path_components(f);
    if (!parts.empty() && parts.back() != ".." && is_hidden_name(parts.back())) return nullptr;
    if (hidden_below(f, path)) return nullptr;
    return &f;
  }
  return nullptr;
}

struct Sorted {
  std::vector<fs::path> files;
  std::vector<std::string> gone;
  std::vector<std::string> too_long;  // audio files the system cannot open by their paths
};

Sorted sort_paths(const std::vector<std::string>& folders, const std::vector<std::string>& paths,
                  std::stop_token stop) {
  Sorted out;
  for (const auto& p : paths) {
    if (stop.stop_requested()) throw JobStopped{};
    const std::string* folder = scanned_folder_of(folders, p);
    if (!folder) continue;
    if (!fits_system_path(p)) {
      // Left out as the scan leaves it out; a row it may have is marked missing.
      if (is_audio_file(p)) out.too_long.push_back(p);
      out.gone.push_back(p);
      continue;
    }
    // The library folder itself is followed when it is a link; nothing below is.
    struct stat st {};
    bool root = same_folder(*folder, p);
    int rc = root ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st);
    if (rc == 0 && S_ISDIR(st.st_mode)) {
      auto found = collect_audio_files(p, &out.too_long, stop);
      out.files.insert(out.files.end(), found.begin(), found.end());
    } else if (rc == 0 && S_ISREG(st.st_mode)) {
      if (is_audio_file(p)) out.files.emplace_back(p);
    } else {
      out.gone.push_back(p);
    }
  }
  std::sort(out.files.begin(), out.files.end());
  out.files.erase(std::unique(out.files.begin(), out.files.end()), out.files.end());
  std::sort(out.too_long.begin(), out.too_long.end());
  out.too_long.erase(std::unique(out.too_long.begin(), out.too_long.end()), out.too_long.end());
  return out;
}

bool mark_gone(db::Connection& conn, const std::vector<std::string>& gone, std::stop_token stop) {
  bool changed = false;
  WriteTransaction tx(conn);
  for (const auto& p : gone) {
    if (stop.stop_requested()) throw JobStopped{};  // rolled back
    std::string text = text::valid_utf8(p);
    std::string prefix = text + "/";
    // SQLite's substr counts characters: the prefix length in code points.
    auto chars = static_cast<int64_t>(text::count_code_points(prefix));
    int64_t n = conn.cached(
                        "UPDATE songs SET missing = 1 WHERE missing = 0\n"
                        "             AND (path = ?1 OR substr(path, 1, ?3) = ?2)")
                    .bind_values(text, prefix, chars)
                    .exec();
    changed = changed || n > 0;
  }
  tx.commit();
  return changed;
}

std::vector<ScanItem> items_to_read(db::Connection& conn, const std::vector<fs::path>& files, std::stop_token stop) {
  std::vector<ScanItem> items;
  for (const auto& f : files) {
    if (stop.stop_requested()) throw JobStopped{};
    auto st = conn.cached("SELECT id, file_size, file_mtime, missing FROM songs WHERE path = ?1");
    st.bind_values(path_text(f));
    if (!st.step()) {
      items.push_back({f, std::nullopt});
      continue;
    }
    int64_t id = st.get_i64(0), size = st.get_i64(1), mtime = st.get_i64(2);
    bool missing = st.get_i64(3) != 0;
    st.reset();
    auto stamp = file_size_mtime(f);
    if (missing || !stamp || stamp->first != size || stamp->second != mtime) items.push_back({f, id});
  }
  return items;
}

}  // namespace

void apply_watch_events(const WatchContext& ctx, const WatchBatch& batch, std::stop_token stop) {
  AppState& state = *ctx.state;
  if (batch.overflow && !stop.stop_requested()) start_library_scan_again(state);
  if (batch.paths.empty()) return;
  if (!state.scan_lock.lock(stop)) return;
  std::unique_lock scan(state.scan_lock, std::adopt_lock);
  try {
    db::Connection conn = open_database(state.db_path.string());
    ArtworkContext art(state.artwork_dir);
    Sorted sorted = sort_paths(ctx.folders, batch.paths, stop);
    bool changed = mark_gone(conn, sorted.gone, stop);
    std::vector<ScanItem> items = items_to_read(conn, sorted.files, stop);
    IngestCounters counters;
    if (!items.empty()) ingest_files(conn, ctx.folders, art, items, counters, nullptr, stop);
    if (!sorted.too_long.empty()) emit_quietly(state.events(), "scan-error", too_long_paths_message(sorted.too_long));
    if (counters.added + counters.updated > 0 || changed) {
      run_library_cleanup(conn);
      emit_quietly(state.events(), "library-changed", nullptr);
    }
  } catch (...) {
    // Dropped without a message (a stop request too): what was committed stays.
  }
}

void start_folder_watcher(AppState& state) { start_folder_watcher(state, kWatchDebounce); }

void start_folder_watcher(AppState& state, std::chrono::milliseconds debounce) {
  std::vector<std::string> folders = read_library_folders(state);
  bool enabled = is_watch_enabled(state);
  // Declared first, so it is dropped (its threads waited for) after the field's
  // lock is released.
  std::shared_ptr<FolderWatcher> old;
  auto field = state.parts.of<FolderWatcher>().lock();
  old = std::move(*field);
  field->reset();
  if (old) old->stop();
  if (!enabled || folders.empty()) return;
  WatchContext ctx{&state, folders};
  auto fresh = std::make_shared<FolderWatcher>(
      debounce, [ctx](const WatchBatch& b, std::stop_token stop) { apply_watch_events(ctx, b, stop); });
  // A folder that is not there is looked out for, and watched once it is.
  for (const auto& f : folders) fresh->watch(f);
  fresh->start();
  *field = std::move(fresh);
}

void refresh_folder_watcher(AppState& state) {
  {
    auto field = state.parts.of<FolderWatcher>().lock();
    if (*field) {
      (*field)->recheck();
      return;
    }
  }
  start_folder_watcher(state);
}

}  // namespace orvanta::scanner
