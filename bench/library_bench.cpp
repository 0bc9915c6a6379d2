// Times the library's query commands on a synthetic library of 100,000 songs.
// Usage: library_bench [--db PATH] [--runs N] [--only PREFIX]
//   --db PATH      keep the built library at PATH and reuse it on the next run
//   --only PREFIX  time only the commands whose label starts with PREFIX
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/command_table.hpp"
#include "bench_services.hpp"
#include "bench_timing.hpp"
#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/database.hpp"
#include "lib/events.hpp"
#include "lib/file_scope.hpp"
#include "lib/heap.hpp"
#include "lib/platform.hpp"
#include "lib/settings.hpp"
#include "library/records.hpp"
#include "library/song_order.hpp"
#include "synthetic_library.hpp"

using namespace orvanta;
namespace fs = std::filesystem;

using bench::NullEvents;
using bench::NullPlatform;
using bench::Stats;
using bench::time_runs;

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
  heap::configure();  // as the program does first thing
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const auto [keep, only, runs] = bench::read_run_options(argc, argv);
  fs::path dir = fs::temp_directory_path() / ("orvanta-library-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "artwork");
  fs::path db_path = keep.empty() ? dir / "library.db" : fs::path(keep);
  bool reuse = !keep.empty() && fs::exists(db_path);

  db::Connection conn = open_database(db_path.string());
  migrate_database(conn);
  bench::SyntheticLibrary lib;
  if (reuse) {
    lib = bench::describe_synthetic_library(conn);
    std::printf("reusing %s\n", db_path.c_str());
  } else {
    auto t0 = Clock::now();
    lib = bench::build_synthetic_library(conn);
    set_setting(conn, "library_folders", "[\"" + lib.root + "\"]");
    std::printf("built 100,000 songs through upsert_song in %.1f s\n",
                std::chrono::duration<double>(Clock::now() - t0).count());
  }

  // A settled library: the write-ahead log folded into the database file.
  conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");

  NullEvents events;
  NullPlatform platform;
  FileScope scope;
  AppState state(db_path, dir / "artwork", std::move(conn), Services{&events, &platform, &scope});

  // Reads are kept while the library is unchanged; "fresh" is the first call
  // after a change of the library (here a write that changes nothing but the
  // data version), "played" the first call after a song was played (its play
  // count, last-played time and history row, as the played command writes them).
  std::printf("%-44s %9s %9s %9s %9s %9s %7s\n", "command", "p50 ms", "p99 ms", "cpu p50", "fresh p50", "played p50",
              "rows");
  auto touch = [&] { state.db.lock()->exec("UPDATE settings SET value = value WHERE key = 'library_folders'"); };
  int64_t played_at = 1700000000;
  auto play = [&] {
    auto c = state.db.lock();
    db::Transaction tx(*c);
    c->prepare("UPDATE songs SET play_count = play_count + 1, last_played = ?1 WHERE id = ?2")
        .bind_values(++played_at, int64_t{12345})
        .exec();
    c->prepare("INSERT INTO play_history (song_id, played_at) VALUES (?1, ?2)")
        .bind_values(int64_t{12345}, played_at)
        .exec();
    tx.commit();
  };
  // `as_text`: the answer's text, as the bridge sends it to the page, is made
  // within the timed call.
  auto run = [&](const std::string& label, const std::string& name, const Json& args, bool as_text = false) {
    if (!only.empty() && label.rfind(only, 0) != 0) return Stats{};
    const commands::CommandDef* def = commands::registry().find(name);
    if (!def) {
      std::printf("%-44s (no such command)\n", label.c_str());
      return Stats{};
    }
    size_t rows = 0;
    bool failed = false;
    std::string error;
    auto call = [&] {
      commands::Call c{name, &args, "main", &state};
      auto out = commands::run_command(*def, c);
      if (!out.ok) {
        failed = true;
        error = out.value.dump();
      }
      rows = out.value.is_array() ? out.value.size() : out.value.is_object() ? out.value.size() : 1;
      if (out.ok && as_text) {
        std::string text = std::move(out).dump();
        rows = text.size();
      }
    };
    Stats s = time_runs(runs, call);
    Stats fresh = time_runs(runs, call, touch);
    Stats played = time_runs(runs, call, play);
    if (failed)
      std::printf("%-44s FAILED %s\n", label.c_str(), error.c_str());
    else
      std::printf("%-44s %9.2f %9.2f %9.2f %9.2f %9.2f %7zu\n", label.c_str(), s.p50, s.p99, s.cpu50, fresh.p50,
                  played.p50, rows);
    return s;
  };
  auto bare = [&](const std::string& label, const std::string& sql) {
    if (!only.empty() && label.find(only) == std::string::npos) return;
    size_t rows = 0;
    Stats s = time_runs(runs, [&] {
      auto c = state.db.lock();
      auto st = c->prepare(sql);
      rows = 0;
      while (st.step()) ++rows;
    });
    std::printf("%-44s %9.2f %9.2f %9.2f %9s %9s %7zu\n", label.c_str(), s.p50, s.p99, s.cpu50, "", "", rows);
  };

  const char* sorts[] = {"title", "artist", "album", "date_added", "play_count", "duration", "year"};
  for (const char* sort : sorts) {
    for (bool desc : {false, true}) {
      std::string tag = std::string(sort) + (desc ? " desc" : "");
      Stats first = run("list_songs " + tag + " @0", "list_songs",
                        {{"sort", sort}, {"desc", desc}, {"offset", 0}, {"limit", 200}});
      Stats deep = run("list_songs " + tag + " @90000", "list_songs",
                       {{"sort", sort}, {"desc", desc}, {"offset", 90000}, {"limit", 200}});
      bare("  bare SQL " + tag + " @0", std::string(library::SONG_SELECT_SQL) + " WHERE s.missing = 0 ORDER BY " +
                                            library::song_order_clause(sort, desc) + " LIMIT 200 OFFSET 0");
      if (first.p50 > 0) std::printf("  deep/first ratio %.2f\n", deep.p50 / first.p50);
    }
  }
  run("list_song_ids title", "list_song_ids", {{"sort", "title"}, {"desc", false}});
  run("list_song_ids artist desc", "list_song_ids", {{"sort", "artist"}, {"desc", true}});
  run("list_song_ids year", "list_song_ids", {{"sort", "year"}, {"desc", false}});
  run("list_song_ids year desc", "list_song_ids", {{"sort", "year"}, {"desc", true}});
  for (const char* sort : {"name", "artist", "recent", "year"})
    run(std::string("albums ") + sort, "albums", {{"sort", sort}});
  // The rows column holds the text's bytes here.
  run("albums name with its text", "albums", {{"sort", "name"}}, true);
  run("artists", "artists", Json::object());
  run("artist (busy)", "artist", {{"id", lib.busy_artist_id}});
  run("composers", "composers", Json::object());
  run("composer", "composer", {{"id", lib.composer_id}});
  run("album", "album", {{"id", lib.album_id}});
  run("album (Unknown Album, 5000 songs)", "album", {{"id", lib.unknown_album_id}});
  run("library_stats", "library_stats", Json::object());
  run("songs_count", "songs_count", Json::object());
  run("search_library one letter", "search_library", {{"query", "a"}});
  run("search_library common word", "search_library", {{"query", lib.common_word}});
  run("search_library rare word", "search_library", {{"query", lib.rare_word}});
  run("search_library two words", "search_library", {{"query", "night dre"}});
  run("folder root", "folder", {{"path", nullptr}});
  run("folder deep", "folder", {{"path", lib.deep_folder}});
  run("folder Unknown (5000 songs)", "folder", {{"path", lib.unknown_folder}});
  run("folder_songs root", "folder_songs", {{"path", lib.root}});
  run("find_duplicates", "find_duplicates", Json::object());
  run("missing", "missing", Json::object());
  run("recent_songs 200", "recent_songs", {{"limit", 200}});
  run("genre_names", "genre_names", Json::object());
  run("playlists", "playlists", Json::object());
  // The longest list, where the library has lists (a library make_library_bench
  // wrote, given with --db): its text, as the page receives it.
  std::optional<std::pair<int64_t, int64_t>> longest;
  {
    auto c = state.db.lock();
    auto st = c->prepare(
        "SELECT playlist_id, COUNT(*) FROM playlist_songs GROUP BY playlist_id ORDER BY COUNT(*) DESC LIMIT 1");
    if (st.step()) longest.emplace(st.get_i64(0), st.get_i64(1));
  }
  if (longest)
    run("playlist (" + std::to_string(longest->second) + " entries) with its text", "playlist",
        {{"id", longest->first}}, true);

  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
