#pragma once
// The library scan: walks every library folder, reads new and changed files,
// marks vanished ones missing, and reports progress with events.
#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/json.hpp"
#include "scanner/ingest.hpp"

namespace orvanta {
struct AppState;
struct JobState;
}  // namespace orvanta

namespace orvanta::scanner {

// The scan's state among the jobs (kind kLibraryScanJob): `running` while a
// run is under way, `again` when one more run is asked for.
JobState& scan_job(AppState& state);

// Starts one scan as a job unless one is running; a request while one runs is
// dropped. When it ends, the loudness analysis follows unless it runs. A stop
// request ends the scan after the batch being written, without its events.
void start_library_scan(AppState& state);

// Like start_library_scan, but a request while a scan runs is kept: one more run
// follows the running one. For changes the running scan may have walked past
// (a folder added to the list, a watcher that lost events).
void start_library_scan_again(AppState& state);

struct ScanSummary {
  int64_t added = 0;
  int64_t updated = 0;
  int64_t missing = 0;
  int64_t removed = 0;
  int64_t total = 0;
  // Audio files left out because their paths are too long for the system; the
  // run reports them with a `scan-error` before `scan-finished`.
  std::vector<std::string> too_long;
};
// The summary the page receives (`too_long` is not part of it).
Json scan_summary_json(const ScanSummary& s);

struct StoredSong {
  int64_t id = 0;
  int64_t file_size = 0;
  int64_t file_mtime = 0;
  bool missing = false;
};
using StoredSongs = std::unordered_map<std::string, StoredSong>;

// New files, changed files (size or second differs, or no stamp) and files of
// missing rows become items, in discovery order; unchanged files are left out.
// A stop request ends it with JobStopped.
std::vector<ScanItem> classify_scan_files(const std::vector<std::string>& discovered, const StoredSongs& stored,
                                          std::stop_token stop = {});

// Gives the system the memory a run freed, as the scan thread does after each
// run, unless it is about what the next run will use again.
void give_back_run_memory();

// One run of the job on the calling thread, holding scan_lock for its length.
// Throws AppError; the caller reports. Throws JobStopped when the program is
// asked to stop while it waits for scan_lock.
ScanSummary run_library_scan(AppState& state, const ProgressFn& progress);

}  // namespace orvanta::scanner
