// Times what the user keeps on a synthetic library of 100,000 songs: listening
// statistics over 1,000,000 plays spread over three years (repeated, after a
// play, after a change of the library), playlists of 500
// entries, the seeded smart playlists, and moving an entry in a 10,000-entry list.
// Usage: userdata_bench [--db PATH] [--runs N] [--only PREFIX]
//   --db PATH      keep the built library at PATH and reuse it on the next run
//   --only PREFIX  time only the commands whose label starts with PREFIX
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>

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
#include "synthetic_library.hpp"
#include "synthetic_user_data.hpp"

using namespace orvanta;
namespace fs = std::filesystem;

using bench::NullEvents;
using bench::NullPlatform;
using bench::Stats;
using bench::time_runs;

namespace {

using Clock = std::chrono::steady_clock;

int64_t single(db::Connection& conn, const std::string& sql) {
  auto st = conn.prepare(sql);
  st.step();
  return st.get_i64(0);
}

}  // namespace

int main(int argc, char** argv) {
  heap::configure();  // as the program does first thing
  const auto [keep, only, runs] = bench::read_run_options(argc, argv);
  fs::path dir = fs::temp_directory_path() / ("orvanta-userdata-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "artwork");
  fs::path db_path = keep.empty() ? dir / "library.db" : fs::path(keep);
  bool reuse = !keep.empty() && fs::exists(db_path);

  db::Connection conn = open_database(db_path.string());
  migrate_database(conn);
  if (reuse) {
    std::printf("reusing %s\n", db_path.c_str());
  } else {
    auto t0 = Clock::now();
    bench::build_synthetic_library(conn);
    bench::add_user_data(conn);
    std::printf("built 100,000 songs, 1,000,000 plays and 201 playlists in %.1f s\n",
                std::chrono::duration<double>(Clock::now() - t0).count());
  }
  const int64_t list_500 = single(conn, "SELECT id FROM playlists WHERE name = 'List 1'");
  const int64_t mixtape_500 = single(conn, "SELECT id FROM playlists WHERE name = 'List 0'");
  const int64_t list_10000 = single(conn, "SELECT id FROM playlists WHERE name = 'Long list'");
  std::vector<std::pair<std::string, int64_t>> smart;
  {
    auto st = conn.prepare("SELECT name, id FROM playlists WHERE kind = 'smart' ORDER BY id");
    while (st.step()) smart.emplace_back(st.get_text(0), st.get_i64(1));
  }

  NullEvents events;
  NullPlatform platform;
  FileScope scope;
  AppState state(db_path, dir / "artwork", std::move(conn), Services{&events, &platform, &scope});

  std::printf("%-44s %9s %9s %9s\n", "command", "p50 ms", "p99 ms", "cpu p50");
  // `before` runs untimed ahead of each timed call. `as_text`: the answer's text,
  // as the bridge sends it to the page, is made within the timed call.
  auto run = [&](
                 const std::string& label, const std::string& name, const Json& args,
                 const std::function<void()>& before = [] {}, bool as_text = false) {
    if (!only.empty() && label.rfind(only, 0) != 0) return;
    const commands::CommandDef* def = commands::registry().find(name);
    bool failed = false;
    std::string error;
    Stats s = time_runs(
        runs,
        [&] {
          commands::Call c{name, &args, "main", &state};
          auto out = commands::run_command(*def, c);
          if (!out.ok) {
            failed = true;
            error = out.value.dump();
          } else if (as_text) {
            std::string text = std::move(out).dump();
            if (text.empty()) failed = true;
          }
        },
        before);
    if (failed)
      std::printf("%-44s FAILED %s\n", label.c_str(), error.c_str());
    else
      std::printf("%-44s %9.2f %9.2f %9.2f\n", label.c_str(), s.p50, s.p99, s.cpu50);
  };

  // Repeated, after a play (written as the `played` command writes it), and after
  // a change of the library (an album's year).
  const int64_t played_song = single(*state.db.lock(), "SELECT min(id) FROM songs");
  auto play = [&] {
    auto writer = state.db.lock();
    writer->prepare("UPDATE songs SET play_count = play_count + 1, last_played = ?1 WHERE id = ?2")
        .bind_values(db::now_seconds(), played_song)
        .exec();
    writer->prepare("INSERT INTO play_history (song_id, played_at) VALUES (?1, ?2)")
        .bind_values(played_song, db::now_seconds())
        .exec();
  };
  auto change_library = [&] {
    auto writer = state.db.lock();
    writer->exec("UPDATE albums SET year = coalesce(year, 0) + 1 WHERE id = (SELECT min(id) FROM albums)");
  };
  // A change of what the statistics read of the library (a song's duration):
  // the call builds that again.
  auto change_facts = [&] {
    auto writer = state.db.lock();
    writer->prepare("UPDATE songs SET duration = duration + 1 WHERE id = ?1").bind_values(played_song).exec();
  };
  for (const char* period : {"month", "year", "all"}) {
    const Json args = {{"period", period}};
    run(std::string("listening_stats ") + period, "listening_stats", args);
    run(std::string("listening_stats ") + period + " after a play", "listening_stats", args, play);
    run(std::string("listening_stats ") + period + " after a library change", "listening_stats", args, change_library);
    run(std::string("listening_stats ") + period + " after a song fact change", "listening_stats", args, change_facts);
  }
  run("playlist (500 entries)", "playlist", {{"id", list_500}});
  run("playlist (mixtape, 500 entries)", "playlist", {{"id", mixtape_500}});
  for (const auto& [name, id] : smart) run("playlist (smart: " + name + ")", "playlist", {{"id", id}});
  run("playlists (201 lists + smart)", "playlists", Json::object());
  run("playlist_move 0 -> 9999 in 10,000", "playlist_move",
      {{"playlistId", list_10000}, {"from", uint64_t{0}}, {"to", uint64_t{9999}}});
  run("playlist_move 5000 -> 4000 in 10,000", "playlist_move",
      {{"playlistId", list_10000}, {"from", uint64_t{5000}}, {"to", uint64_t{4000}}});
  run("playlist (10,000 entries)", "playlist", {{"id", list_10000}});
  run(
      "playlist (10,000 entries) with its text", "playlist", {{"id", list_10000}}, [] {}, true);
  run("playlist (10,000 entries) after a play", "playlist", {{"id", list_10000}}, play, true);

  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
