// Clean-up preview over the 100,000-song synthetic library, with noise (bitrate
// labels, web addresses, quality words, site names) planted in one song of ten.
// The database lock is held only while the rows are read; the rules run after.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "bench_services.hpp"
#include "lib/app_state.hpp"
#include "lib/database.hpp"
#include "lib/events.hpp"
#include "lib/file_scope.hpp"
#include "lib/platform.hpp"
#include "lib/settings.hpp"
#include "synthetic_library.hpp"
#include "tags/cleanup.hpp"

using namespace orvanta;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::NullEvents;
using bench::NullPlatform;

namespace {

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  fs::path dir = fs::temp_directory_path() / ("orvanta-cleanup-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "artwork");
  fs::path db_path = dir / "library.db";
  db::Connection conn = open_database(db_path.string());
  migrate_database(conn);
  auto t0 = Clock::now();
  auto lib = bench::build_synthetic_library(conn);
  conn.exec(
      "UPDATE songs SET title = title || ' (320 kbps)', artist = artist || ' - www.example.com' WHERE id % 10 = 0;"
      "UPDATE songs SET title = title || ' [HQ] mp3skull' WHERE id % 10 = 5;");
  set_setting(conn, "cleanup_patterns", "[\"Official Video\", \"(Lyrics)\"]");
  std::printf("built %s with 100,000 songs in %.1f s\n", lib.root.c_str(), seconds_since(t0));

  NullEvents events;
  NullPlatform platform;
  FileScope scope;
  AppState state(db_path, dir / "artwork", std::move(conn), Services{&events, &platform, &scope});

  std::vector<double> times;
  size_t changes = 0;
  for (int i = 0; i < runs; ++i) {
    auto t = Clock::now();
    changes = tags::cleanup_preview(state, std::nullopt).size();
    times.push_back(seconds_since(t));
  }
  std::sort(times.begin(), times.end());
  std::printf("cleanup_preview, whole library: median %.3f s, best %.3f s, worst %.3f s, %zu changes (%d runs)\n",
              times[times.size() / 2], times.front(), times.back(), changes, runs);

  // How long the database lock is held during a preview: another thread keeps
  // taking it and records its longest wait.
  std::atomic<bool> stop{false};
  double longest_wait = 0;
  std::thread prober([&] {
    while (!stop) {
      auto t = Clock::now();
      { auto c = state.db.lock(); }
      longest_wait = std::max(longest_wait, seconds_since(t));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  auto t = Clock::now();
  tags::cleanup_preview(state, std::nullopt);
  double whole = seconds_since(t);
  stop = true;
  prober.join();
  std::printf("longest wait for the db lock during a %.3f s preview: %.3f s\n", whole, longest_wait);
  std::printf("target: under 2 s\n");
  fs::remove_all(dir);
  return 0;
}
