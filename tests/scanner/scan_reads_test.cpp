// Library reads while scans write on their own connection: a song once listed
// stays listed, whatever the read cache keeps and the start-up warming computes
// meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>

#include "lib/database.hpp"
#include "library/warm_reads.hpp"
#include "scan_test_support.hpp"

namespace fs = std::filesystem;
using namespace orvanta;
using namespace orvanta::test;

namespace {

void add_files(const fs::path& dir, int from, int to) {
  for (int i = from; i < to; ++i)
    copy_fixture(i % 2 ? "tone.ogg" : "tone.mp3",
                 dir / ("d" + std::to_string(i % 7)) / (std::to_string(i) + (i % 2 ? ".ogg" : ".mp3")));
}

// The start-up warming's reads, on a connection of their own as it makes them.
std::thread warm(AppState& state) {
  return std::thread([&state] {
    db::Connection side = open_database(state.db_path.string());
    side.exec("PRAGMA query_only = 1");
    library::warm_song_order(state, side, "title", false);
    library::warm_album_list(state, side, "name");
  });
}

struct Listed {
  std::set<int64_t> ids;
  std::string error;
};

Listed listed(ScanApp& app, const char* command) {
  Json args = {{"sort", "title"}, {"desc", false}};
  if (std::string(command) == "list_songs") {
    args["offset"] = 0;
    args["limit"] = 100000;
  }
  auto [ok, out] = app.call(command, args);
  Listed l;
  if (!ok) {
    l.error = out.dump();
    return l;
  }
  for (const auto& s : out) l.ids.insert(s.is_object() ? s["id"].get<int64_t>() : s.get<int64_t>());
  return l;
}

TEST(scanner_ScanReads, ASongOnceListedStaysListedWhileScansRun) {
  ScanApp app;
  fs::path lib = app.dir() / "lib";
  add_files(lib, 0, 600);
  app.set_folders({lib.string()});
  std::map<std::string, std::set<int64_t>> seen;
  size_t reads = 0;
  auto ask_while_scanning = [&] {
    do {
      for (const char* command : {"list_songs", "list_song_ids"}) {
        Listed now = listed(app, command);
        ASSERT_TRUE(now.error.empty()) << now.error;
        const std::set<int64_t>& before = seen[command];
        std::vector<int64_t> lost;
        std::set_difference(before.begin(), before.end(), now.ids.begin(), now.ids.end(), std::back_inserter(lost));
        ASSERT_TRUE(lost.empty()) << command << " lost " << lost.size() << " of " << before.size() << " songs after "
                                  << reads << " reads";
        seen[command] = now.ids;
        ++reads;
      }
    } while (scanner::scan_job(app.state()).running.load());
    app.wait();
  };
  // The first scan with the start-up warming on its connection, then rescans
  // asked for while one runs, unchanged and with files added.
  std::thread warming = warm(app.state());
  scanner::start_library_scan(app.state());
  ask_while_scanning();
  warming.join();
  for (int round = 0; round < 3; ++round) {
    if (round == 1) add_files(lib, 600, 900);
    scanner::start_library_scan_again(app.state());
    warming = warm(app.state());
    scanner::start_library_scan_again(app.state());
    ask_while_scanning();
    warming.join();
  }
  EXPECT_EQ(seen["list_songs"].size(), 900u);
  EXPECT_EQ(seen["list_song_ids"], seen["list_songs"]);
}

}  // namespace
