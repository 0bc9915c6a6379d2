#pragma once
// What the scan, the watcher, purging and the refresh after tag edits share:
// reading files in parallel and writing them in batches, deleting a song row,
// counting present songs and the library clean-up batch.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "lib/db.hpp"
#include "lib/json.hpp"
#include "library/upsert.hpp"
#include "scanner/file_reader.hpp"

namespace orvanta::scanner {

// One file to read; song_id is the stored row to re-read, absent for a new file.
struct ScanItem {
  std::filesystem::path path;
  std::optional<int64_t> song_id;
};

struct ScanProgress {
  std::string phase;  // "discovering", "reading" or "finishing"
  int64_t processed = 0;
  int64_t total = 0;
};
Json scan_progress_json(const ScanProgress& p);
using ProgressFn = std::function<void(const ScanProgress&)>;

struct IngestCounters {
  int64_t added = 0;
  int64_t updated = 0;
};

inline constexpr size_t kIngestBatch = 250;

// Tidies albums (year, cover, display artist), and drops albums, artists, genres
// and composers without songs. Its statements only: run_library_cleanup runs
// them inside a write transaction of its own.
extern const char* const LIBRARY_CLEANUP_SQL;

// Runs LIBRARY_CLEANUP_SQL in one write transaction on a connection with no
// transaction open, unless the library has not changed since its last run
// (then it would change nothing). On failure rolls back and throws.
void run_library_cleanup(db::Connection& conn);

// The write transaction of lib/db.hpp, by the name the scanner's writers use.
using db::WriteTransaction;

// Deletes the song's full-text row, then the song (its links, playlist entries
// and play history go by the schema's cascades).
void delete_song_row(db::Connection& conn, int64_t id);

int64_t count_present_songs(db::Connection& conn);

// The library folder a path is read against: the first folder of the list that
// contains it, else its parent folder, else the path itself.
std::filesystem::path library_folder_for(const std::vector<std::string>& folders, const std::filesystem::path& path);

// Reads and writes the items in batches of 250, one transaction each (the next
// batches are read on other threads while one is written), reporting
// "reading" progress before the first batch and after each. A file whose row
// cannot be written (a constraint it breaks) is skipped with one "scan: " line
// on standard error; any other database error rolls the batch back and throws
// (earlier batches stay). A stop request ends it between files: no file is
// started afterwards, the batch being read is not written, and JobStopped is
// thrown once the files being read are read.
void ingest_files(db::Connection& conn, const std::vector<std::string>& folders, ArtworkContext& ctx,
                  const std::vector<ScanItem>& items, IngestCounters& counters, const ProgressFn& progress,
                  std::stop_token stop = {});

// Tests only: called on the reading thread before each file of an ingest is
// read, with the ingest's stop request; it may hold the read, as a slow disk
// would. Pass nullptr to clear.
void set_read_hook_for_tests(std::function<void(const std::filesystem::path&, std::stop_token)> hook);

}  // namespace orvanta::scanner
