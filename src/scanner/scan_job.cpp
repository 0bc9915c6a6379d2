#include "scanner/scan_job.hpp"

#include <sqlite3.h>
#include <tbb/parallel_for.h>

#include <functional>
#include <iostream>
#include <unordered_set>

#include "lib/app_state.hpp"
#include "lib/database.hpp"
#include "lib/events.hpp"
#include "lib/heap.hpp"
#include "lib/settings.hpp"
#include "lib/text.hpp"
#include "loudness/loudness_job.hpp"
#include "scanner/audio_walk.hpp"
#include "scanner/path_rules.hpp"

namespace fs = std::filesystem;

namespace orvanta::scanner {

namespace {

// The rows the run compares its files with: every present row, and the missing
// rows whose files were found again, looked up by path. Missing rows still not
// found are only looked for outside the library folders (`gone_outside` takes
// them), through the path index, so their number costs a rescan nothing.
StoredSongs load_stored_songs(db::Connection& conn, const std::unordered_set<std::string>& found,
                              const FolderSet& folders, std::vector<int64_t>& gone_outside,
                              const std::stop_token& stop) {
  StoredSongs out;
  out.reserve(found.size());
  // One read for every lookup below, instead of one for each of them.
  db::Transaction reading(conn);
  {
    auto st = conn.prepare("SELECT id, path, file_size, file_mtime FROM songs WHERE missing = 0");
    while (st.step()) out.emplace(st.get_text(1), StoredSong{st.get_i64(0), st.get_i64(2), st.get_i64(3), false});
  }
  {
    auto st = conn.prepare("SELECT id, file_size, file_mtime FROM songs WHERE path = ?1 AND missing <> 0");
    size_t looked = 0;
    for (const std::string& path : found) {
      if (++looked % 4096 == 0 && stop.stop_requested()) throw JobStopped{};
      if (out.count(path)) continue;
      st.bind_values(path);
      if (st.step()) out.emplace(path, StoredSong{st.get_i64(0), st.get_i64(1), st.get_i64(2), true});
      st.reset();
    }
  }
  auto bounded = conn.prepare("SELECT id, path FROM songs WHERE path >= ?1 AND path < ?2 AND missing <> 0");
  auto open_ended = conn.prepare("SELECT id, path FROM songs WHERE path >= ?1 AND missing <> 0");
  for (const FolderSet::TextRange& range : folders.outside_ranges()) {
    db::Statement& st = range.to.empty() ? open_ended : bounded;
    if (range.to.empty()) {
      st.bind_values(range.from);
    } else {
      st.bind_values(range.from, range.to);
    }
    while (st.step()) {
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st.raw(), 1));
      std::string_view path(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st.raw(), 1)));
      if (!folders.contains(path) && !found.count(std::string(path))) gone_outside.push_back(st.get_i64(0));
    }
    st.reset();
  }
  reading.commit();
  return out;
}

// Rows whose files were not found: under a library folder they are marked
// missing (counted when newly so). Rows under no folder are marked too and
// returned, with the missing ones already found so: they are deleted after the
// run's files are read, unless one of those files turned out to be the same
// song moved (upsert then reuses the row).
std::vector<int64_t> missing_pass(db::Connection& conn, const StoredSongs& stored,
                                  const std::unordered_set<std::string>& found, const FolderSet& folders,
                                  std::vector<int64_t> orphans, ScanSummary& summary) {
  WriteTransaction tx(conn);
  for (const auto& [path, song] : stored) {
    if (found.count(path)) continue;
    bool under = folders.contains(path);
    if (!song.missing) conn.cached("UPDATE songs SET missing = 1 WHERE id = ?1").bind_values(song.id).exec();
    if (under) {
      if (!song.missing) ++summary.missing;
    } else {
      orphans.push_back(song.id);
    }
  }
  tx.commit();
  return orphans;
}

void remove_orphans(db::Connection& conn, const std::vector<int64_t>& orphans, ScanSummary& summary) {
  if (orphans.empty()) return;
  WriteTransaction tx(conn);
  for (int64_t id : orphans) {
    auto st = conn.cached("SELECT missing FROM songs WHERE id = ?1");
    st.bind_values(id);
    bool still_missing = st.step() && st.get_i64(0) != 0;
    st.reset();
    if (!still_missing) continue;
    delete_song_row(conn, id);
    ++summary.removed;
  }
  tx.commit();
}

void emit_progress(AppState& state, const ScanProgress& p) {
  emit_quietly(state.events(), "scan-progress", scan_progress_json(p));
}

// Starts the body as a job with `job.running` already set; clears the flag when
// it could not start.
void start_job(AppState& state, JobState& job, std::function<void(std::stop_token)> body) {
  bool started = false;
  try {
    started = state.jobs.start([&job, body = std::move(body)](std::stop_token stop) {
      try {
        body(stop);
      } catch (...) {
        job.running.store(false, std::memory_order_release);
      }
    });
  } catch (const std::exception& e) {
    std::cerr << "scan: " << e.what() << std::endl;
  }
  if (!started) job.running.store(false, std::memory_order_release);
}

void start_loudness_unless_running(AppState& state) {
  JobState& job = loudness::loudness_job(state);
  if (job.running.exchange(true, std::memory_order_acq_rel)) return;
  start_job(state, job, [&state](std::stop_token) { loudness::start_loudness_analysis(state); });
}

// One run with its reporting: events after `running` is cleared, then the
// loudness analysis unless it runs. False when the run was stopped: it then
// reports nothing.
bool run_and_report(AppState& state, JobState& job, std::stop_token stop) {
  Json outcome;
  bool ok = false;
  std::vector<std::string> too_long;
  try {
    ScanSummary s = run_library_scan(state, [&state, &stop](const ScanProgress& p) {
      if (stop.stop_requested()) throw JobStopped{};
      emit_progress(state, p);
    });
    outcome = scan_summary_json(s);
    too_long = std::move(s.too_long);
    ok = true;
  } catch (const JobStopped&) {
    job.running.store(false, std::memory_order_release);
    return false;
  } catch (const std::exception& e) {
    outcome = e.what();
  } catch (...) {
    outcome = "Unknown error";
  }
  job.running.store(false, std::memory_order_release);
  if (!too_long.empty()) emit_quietly(state.events(), "scan-error", too_long_paths_message(too_long));
  emit_quietly(state.events(), ok ? "scan-finished" : "scan-error", outcome);
  emit_quietly(state.events(), "library-changed", nullptr);
  give_back_run_memory();
  start_loudness_unless_running(state);
  return true;
}

void scan_job_main(AppState& state, JobState& job, std::stop_token stop) {
  for (;;) {
    // Clears `again` once it has read the folder list.
    if (!run_and_report(state, job, stop) || stop.stop_requested()) break;
    // A request that came while this run was going: run once more, unless a
    // new job has already taken the flag.
    if (!job.again.load(std::memory_order_acquire)) break;
    if (job.running.exchange(true, std::memory_order_acq_rel)) break;
  }
}

}  // namespace

Json scan_summary_json(const ScanSummary& s) {
  Json j = Json::object();
  j["added"] = s.added;
  j["updated"] = s.updated;
  j["missing"] = s.missing;
  j["removed"] = s.removed;
  j["total"] = s.total;
  return j;
}

void give_back_run_memory() {
  // The run's lists and the tag readers' buffers are freed by now. What an
  // unchanged rescan freed (its lists, its page cache) is kept for the next one.
  heap::give_back_beyond(heap::kJobSlack);
}

JobState& scan_job(AppState& state) { return state.jobs.state(kLibraryScanJob); }

void start_library_scan(AppState& state) {
  JobState& job = scan_job(state);
  if (job.running.exchange(true, std::memory_order_acq_rel)) return;
  start_job(state, job, [&state, &job](std::stop_token stop) { scan_job_main(state, job, stop); });
}

void start_library_scan_again(AppState& state) {
  scan_job(state).again.store(true, std::memory_order_release);
  start_library_scan(state);
}

std::vector<ScanItem> classify_scan_files(const std::vector<std::string>& discovered, const StoredSongs& stored,
                                          std::stop_token stop) {
  std::vector<std::optional<ScanItem>> slots(discovered.size());
  tbb::parallel_for(tbb::blocked_range<size_t>(0, discovered.size(), 256), [&](const tbb::blocked_range<size_t>& r) {
    if (stop.stop_requested()) return;
    for (size_t i = r.begin(); i != r.end(); ++i) {
      const std::string& p = discovered[i];
      auto it = stored.find(path_text_from(p));
      if (it == stored.end()) {
        slots[i] = ScanItem{p, std::nullopt};
        continue;
      }
      const StoredSong& s = it->second;
      auto stamp = file_size_mtime(p.c_str());
      if (!stamp || stamp->first != s.file_size || stamp->second != s.file_mtime || s.missing) {
        slots[i] = ScanItem{p, s.id};
      }
    }
  });
  if (stop.stop_requested()) throw JobStopped{};
  std::vector<ScanItem> items;
  for (auto& s : slots) {
    if (s) items.push_back(std::move(*s));
  }
  return items;
}

ScanSummary run_library_scan(AppState& state, const ProgressFn& progress) {
  // A stop request ends the wait for a batch of tag saves or of the watcher.
  if (!state.scan_lock.lock(state.stop_token())) throw JobStopped{};
  std::lock_guard scan(state.scan_lock, std::adopt_lock);
  ScanSummary summary;
  // Requests made before this point are covered by this run.
  scan_job(state).again.store(false, std::memory_order_release);
  std::vector<std::string> folders = read_library_folders(state);
  if (folders.empty()) return summary;
  bool any = false;
  for (const auto& f : folders) {
    if (is_directory_followed(f)) {
      any = true;
      break;
    }
  }
  if (!any) throw AppError::msg("Music folder not found: " + text::valid_utf8(folders.front()));

  db::Connection conn = open_database(state.db_path.string());
  ArtworkContext ctx(state.artwork_dir);

  if (progress) progress({"discovering", 0, 0});
  // Every step before the reading gives way to a stop request as well.
  const std::stop_token stop = state.stop_token();
  std::vector<std::string> discovered = discover_audio_files(folders, &summary.too_long, stop);
  std::unordered_set<std::string> found;
  found.reserve(discovered.size());
  for (const auto& p : discovered) found.insert(path_text_from(p));
  const FolderSet folder_set(folders);
  std::vector<int64_t> gone_outside;
  StoredSongs stored = load_stored_songs(conn, found, folder_set, gone_outside, stop);

  std::vector<int64_t> orphans = missing_pass(conn, stored, found, folder_set, std::move(gone_outside), summary);
  std::vector<ScanItem> items = classify_scan_files(discovered, stored, stop);
  IngestCounters counters;
  ingest_files(conn, folders, ctx, items, counters, progress, stop);
  summary.added = counters.added;
  summary.updated = counters.updated;
  remove_orphans(conn, orphans, summary);

  const int64_t n = static_cast<int64_t>(items.size());
  if (progress) progress({"finishing", n, n});
  run_library_cleanup(conn);
  summary.total = count_present_songs(conn);
  return summary;
}

}  // namespace orvanta::scanner
