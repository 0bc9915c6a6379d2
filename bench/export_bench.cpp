// The export job against `cp`: 1 GB in 200 files copied by the job and by
// `cp` in the same run, alternating, five times each (best and median); then a re-run over
// 1,000 files that are all there already (every song skipped).
//   build/bench/export_bench [folder]   (default: the system's temporary folder)
// Where the folder's filesystem clones files (Btrfs, XFS), the job clones and
// its time is near zero.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_services.hpp"
#include "export/export_job.hpp"
#include "lib/app_state.hpp"
#include "lib/database.hpp"
#include "lib/file_scope.hpp"

using namespace orvanta;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Writes `count` files of random data and returns the export entries for them. The fixed seed
// gives the same bytes on each run, and random bytes leave a compressing filesystem nothing to
// gain. Data is filled eight bytes at a time, so 5,000,000 bytes take 625,000 numbers; a size that
// is no multiple of 8 would end in zeros.
std::vector<library::ExportEntry> make_songs(const fs::path& folder, int count, size_t bytes) {
  fs::create_directories(folder);
  std::vector<library::ExportEntry> songs;
  std::mt19937_64 rng(42);
  std::string data(bytes, '\0');
  for (int i = 0; i < count; ++i) {
    for (size_t k = 0; k + 8 <= data.size(); k += 8) {
      uint64_t v = rng();
      std::memcpy(&data[k], &v, 8);
    }
    fs::path p = folder / ("song " + std::to_string(i) + ".mp3");
    std::ofstream(p, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    songs.push_back({p.string(), "Song " + std::to_string(i), "Artist", 200});
  }
  return songs;
}

// The job's time for one export into `destination` (removed first).
double time_export(AppState& app, const std::vector<library::ExportEntry>& songs, const fs::path& destination,
                   bool fresh = true) {
  // Done before the clock starts, so deleting an earlier export is not timed. With fresh false the
  // files stay, and the job finds them already there.
  if (fresh) fs::remove_all(destination);
  // run_export is called directly on this thread, so the job's running flag is set here before
  // each call.
  exports::export_job(app).running.store(true);
  auto t0 = Clock::now();
  exports::run_export(app, songs, "Mix", destination);
  return seconds_since(t0);
}

double time_cp(const std::vector<library::ExportEntry>& songs, const fs::path& destination) {
  fs::remove_all(destination);
  fs::create_directories(destination);
  std::string command = "cp";
  // The quotes keep a name with a space, such as "song 0.mp3", together as one argument. All the
  // files go to a single cp process.
  for (const auto& s : songs) command += " '" + s.path + "'";
  command += " '" + destination.string() + "/'";
  // The command line is built before the clock starts; starting the shell and cp is part of the
  // measured time.
  auto t0 = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
  return seconds_since(t0);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  fs::path base = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
  fs::path dir = base / ("orvanta-export-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "cache" / "artwork");
  db::Connection conn = open_database((dir / "library.db").string());
  migrate_database(conn);
  bench::NullEvents events;
  bench::NullPlatform platform;
  FileScope scope;
  AppState app(dir / "library.db", dir / "cache" / "artwork", std::move(conn), Services{&events, &platform, &scope});

  auto t0 = Clock::now();
  // 200 files of 5,000,000 bytes make the 1 GB.
  auto big = make_songs(dir / "music", 200, 5'000'000);
  std::printf("made 200 files of 5 MB (1 GB) in %.1f s under %s\n", seconds_since(t0), dir.c_str());
  ::sync();

  std::vector<double> cps, jobs;
  for (int run = 0; run < 5; ++run) {
    // Each copy is deleted before the other contestant starts, so neither runs with the other's
    // output still on the disk.
    double cp = time_cp(big, dir / "cp-out");
    fs::remove_all(dir / "cp-out");
    double job = time_export(app, big, dir / "job-out");
    fs::remove_all(dir / "job-out");
    ::sync();
    std::printf("run %d: cp %.3f s, export %.3f s\n", run + 1, cp, job);
    cps.push_back(cp);
    jobs.push_back(job);
  }
  // Sorted, index 0 is the best of the five runs and index 2 the median; a different number of
  // runs needs a different middle index below.
  std::sort(cps.begin(), cps.end());
  std::sort(jobs.begin(), jobs.end());
  std::printf(
      "1 GB in 200 files: export best %.3f s, median %.3f s; cp best %.3f s, median %.3f s (%.2fx of cp, best to "
      "best)\n",
      jobs[0], jobs[2], cps[0], cps[2], jobs[0] / cps[0]);
  // Frees the 1 GB before the second test, which uses small files of its own.
  fs::remove_all(dir / "music");

  auto small = make_songs(dir / "music-small", 1000, 20'000);
  // Fills the destination and drops the time; the runs below pass fresh = false so that they meet
  // these files.
  time_export(app, small, dir / "rerun");
  // Starts far above any real time, so the first re-run replaces it.
  double best_rerun = 1e9;
  for (int run = 0; run < 5; ++run) best_rerun = std::min(best_rerun, time_export(app, small, dir / "rerun", false));
  std::printf("re-run over 1,000 files, all skipped: %.3f s\n", best_rerun);

  fs::remove_all(dir);
  return 0;
}
