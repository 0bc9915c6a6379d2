#include "scanner/ingest.hpp"

#include <sqlite3.h>

#include <atomic>
#include <iostream>
#include <mutex>
#include <span>

#include "lib/jobs.hpp"
#include "lib/kept_answers.hpp"
#include "scanner/path_rules.hpp"
#include "scanner/read_ahead.hpp"

namespace fs = std::filesystem;

namespace orvanta::scanner {

// Each step asks per row through an index (NOT EXISTS) instead of gathering a
// whole column of the songs, and the albums are written only where a value
// changes: a run that changed nothing writes nothing, so the read cache stays.
const char* const LIBRARY_CLEANUP_SQL =
    "DELETE FROM albums WHERE NOT EXISTS (SELECT 1 FROM songs WHERE album_id = albums.id);\n"
    "        UPDATE albums SET year = n.year, artwork_path = n.artwork_path, display_artist = n.display_artist\n"
    "        FROM (SELECT al.id AS id,\n"
    "            (SELECT MAX(year) FROM songs WHERE album_id = al.id) AS year,\n"
    "            (SELECT artwork_path FROM songs WHERE album_id = al.id\n"
    "                            AND artwork_path IS NOT NULL\n"
    "                            ORDER BY missing, disc_number, track_number LIMIT 1) AS artwork_path,\n"
    "            COALESCE(\n"
    "                (SELECT name FROM artists WHERE id = al.artist_id),\n"
    "                (SELECT CASE WHEN COUNT(DISTINCT artist) > 1 THEN 'Various Artists' ELSE MAX(artist) END\n"
    "                 FROM songs WHERE album_id = al.id AND +missing = 0),\n"
    "                (SELECT MAX(artist) FROM songs WHERE album_id = al.id)) AS display_artist\n"
    "            FROM albums al) AS n\n"
    "        WHERE albums.id = n.id AND (albums.year IS NOT n.year OR albums.artwork_path IS NOT n.artwork_path\n"
    "            OR albums.display_artist IS NOT n.display_artist);\n"
    "        DELETE FROM artists\n"
    "            WHERE NOT EXISTS (SELECT 1 FROM song_artists WHERE artist_id = artists.id)\n"
    "              AND id NOT IN (SELECT artist_id FROM albums WHERE artist_id IS NOT NULL);\n"
    "        DELETE FROM genres WHERE NOT EXISTS (SELECT 1 FROM songs WHERE genre_id = genres.id);\n"
    "        DELETE FROM composers WHERE NOT EXISTS (SELECT 1 FROM song_composers WHERE composer_id = composers.id);";

namespace {

// Kept (as an empty answer) at the change counts each run of the clean-up
// leaves. Every table the clean-up reads or writes counts its changes under the
// library; of the songs only the listening and loudness columns count apart,
// and the clean-up reads neither. A run right after a run changes nothing: no
// step changes what an earlier step reads (the artists it deletes are no
// album's, so no album's display artist moves). So while the library's count
// has not moved since, a run is left out: an unchanged rescan of 20,000 files
// would spend a quarter of its time in it.
const char* const kTidiedAtKey = "library-cleanup";

}  // namespace

void run_library_cleanup(db::Connection& conn) {
  if (has_kept_answer(conn, kTidiedAtKey, Reads::library_only())) return;
  WriteTransaction tx(conn);
  conn.exec(LIBRARY_CLEANUP_SQL);
  try {
    keep_answer_in_transaction(conn, kTidiedAtKey, "");
  } catch (const AppError&) {
    // No table for kept answers (a database this program has not migrated):
    // the clean-up runs every time.
  }
  tx.commit();
}

Json scan_progress_json(const ScanProgress& p) {
  Json j = Json::object();
  j["phase"] = p.phase;
  j["processed"] = p.processed;
  j["total"] = p.total;
  return j;
}

void delete_song_row(db::Connection& conn, int64_t id) {
  conn.cached("DELETE FROM songs_fts WHERE rowid = ?1").bind_values(id).exec();
  conn.cached("DELETE FROM songs WHERE id = ?1").bind_values(id).exec();
}

int64_t count_present_songs(db::Connection& conn) {
  auto st = conn.prepare("SELECT COUNT(*) FROM songs WHERE missing = 0");
  st.step();
  return st.get_i64(0);
}

fs::path library_folder_for(const std::vector<std::string>& folders, const fs::path& path) {
  for (const std::string& f : folders) {
    if (folder_contains(f, path.native())) return f;
  }
  if (path.has_parent_path()) return path.parent_path();
  return path;
}

namespace {

// A row error that belongs to one file (a constraint it breaks, a value too big),
// as opposed to a database that cannot be written at all.
bool is_row_error(db::Connection& conn) {
  switch (sqlite3_extended_errcode(conn.raw()) & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG: return true;
    default: return false;
  }
}

void count(IngestCounters& counters, bool added) {
  if (added) {
    ++counters.added;
  } else {
    ++counters.updated;
  }
}

// One file inside a savepoint: a row error undoes that file only and is
// reported on standard error.
void write_one_guarded(db::Connection& conn, const ScanItem& item, const library::ScannedSong& song,
                       IngestCounters& counters) {
  conn.cached("SAVEPOINT scan_file").exec();
  std::pair<int64_t, bool> result;
  try {
    result = library::upsert_song(conn, path_text(item.path), song, item.song_id);
  } catch (const AppError& e) {
    if (!is_row_error(conn)) throw;
    conn.cached("ROLLBACK TO scan_file").exec();
    conn.cached("RELEASE scan_file").exec();
    std::cerr << "scan: " << dump_json(path_text(item.path)) << ": " << e.what() << std::endl;
    return;
  }
  conn.cached("RELEASE scan_file").exec();
  count(counters, result.second);
}

// Writes one batch in one transaction. Savepoints make the full-text index
// flush at every file, so the batch is first written without them; only a
// batch in which some file breaks a constraint is written again file by file.
void write_batch(db::Connection& conn, std::span<const ScanItem> items, const std::vector<library::ScannedSong>& songs,
                 IngestCounters& counters) {
  {
    IngestCounters fast = counters;
    WriteTransaction tx(conn);
    try {
      library::PendingFullText full_text;
      for (size_t i = 0; i < items.size(); ++i) {
        count(fast,
              library::upsert_song(conn, path_text(items[i].path), songs[i], items[i].song_id, &full_text).second);
      }
      library::write_full_text(conn, full_text);
    } catch (const AppError&) {
      if (!is_row_error(conn)) throw;
      fast.added = -1;  // rolled back below; written again with savepoints
    }
    if (fast.added >= 0) {
      tx.commit();
      counters = fast;
      return;
    }
  }
  WriteTransaction tx(conn);
  for (size_t i = 0; i < items.size(); ++i) write_one_guarded(conn, items[i], songs[i], counters);
  tx.commit();
}

std::atomic<bool> read_hook_set{false};
std::mutex read_hook_mutex;
std::function<void(const fs::path&, std::stop_token)> read_hook;

void run_read_hook(const fs::path& path, const std::stop_token& stop) {
  if (!read_hook_set.load(std::memory_order_acquire)) return;
  std::function<void(const fs::path&, std::stop_token)> hook;
  {
    std::lock_guard lk(read_hook_mutex);
    hook = read_hook;
  }
  if (hook) hook(path, stop);
}

}  // namespace

void set_read_hook_for_tests(std::function<void(const fs::path&, std::stop_token)> hook) {
  std::lock_guard lk(read_hook_mutex);
  read_hook_set.store(static_cast<bool>(hook), std::memory_order_release);
  read_hook = std::move(hook);
}

void ingest_files(db::Connection& conn, const std::vector<std::string>& folders, ArtworkContext& ctx,
                  const std::vector<ScanItem>& items, IngestCounters& counters, const ProgressFn& progress,
                  std::stop_token stop) {
  const int64_t total = static_cast<int64_t>(items.size());
  if (progress) progress({"reading", 0, total});
  if (items.empty()) return;
  // Statement journals in memory: each upsert statement inside the batch's
  // transaction would otherwise spill its journal to a temporary file.
  conn.exec("PRAGMA temp_store = MEMORY");
  // The readers stay at most two batches ahead of this thread, which writes.
  // After a stop request each read that is not begun throws at once, so the
  // batch being waited for completes quickly and take_batch throws JobStopped.
  ReadAhead ahead(items.size(), kIngestBatch, 2, ReadAhead::default_threads(), [&](size_t i) {
    if (stop.stop_requested()) throw JobStopped{};
    const fs::path& p = items[i].path;
    run_read_hook(p, stop);
    return read_audio_file(p, library_folder_for(folders, p), ctx);
  });
  size_t done = 0;
  while (done < items.size()) {
    if (stop.stop_requested()) throw JobStopped{};
    std::vector<library::ScannedSong> songs = ahead.take_batch();
    write_batch(conn, std::span(items).subspan(done, songs.size()), songs, counters);
    done += songs.size();
    if (progress) progress({"reading", static_cast<int64_t>(done), total});
  }
}

}  // namespace orvanta::scanner
