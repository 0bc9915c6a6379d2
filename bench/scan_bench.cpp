// Scan speed on 20,000 small tagged files: a first full scan, an unchanged
// rescan, a rescan after touching 1% of the files, and as the reference a bare
// single-thread TagLib loop. Then 100,000 missing rows and moved files, to show
// the moved-file lookup stays fast and an unchanged rescan does not grow with
// them, and the memory ten more unchanged rescans leave.
//   scan_bench [file count, 20000] [--first-only] [--rescans N]
//   --first-only stops after the bare loop and the first scan (their CPU side by
//   side, for runs repeated back to back).
//   --rescans N skips the bare loop, and after the first scan runs N unchanged
//   rescans, each with its phases (walk and compare, read, clean-up), to set the
//   first rescan beside the later ones.
//   ORVANTA_SCAN_BENCH_LIB=<folder> makes the files once there and reuses them.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/tfilestream.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "lib/app_state.hpp"
#include "lib/database.hpp"
#include "lib/events.hpp"
#if __has_include("lib/heap.hpp")
#include "lib/heap.hpp"
#endif
#include "bench_services.hpp"
#include "lib/file_scope.hpp"
#include "lib/settings.hpp"
#include "scan_library_maker.hpp"
#include "scanner/scan_job.hpp"

namespace fs = std::filesystem;
using namespace orvanta;
using Clock = std::chrono::steady_clock;

using bench::NullEvents;
using bench::NullPlatform;

namespace {

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The process's CPU time (all threads, user and system), in seconds.
double cpu_seconds() {
  struct rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The resident memory now, in MB.
double rss_mb() {
  std::FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
  std::fclose(f);
  return kb / 1024;
}

// The process's page faults so far: memory given back and touched again.
long page_faults() {
  struct rusage u {};
  ::getrusage(RUSAGE_SELF, &u);
  return u.ru_minflt + u.ru_majflt;
}

double last_cpu = 0;
long last_faults = 0;

double bare_taglib_loop(const std::vector<fs::path>& files) {
  auto t0 = Clock::now();
  size_t sink = 0;
  for (const auto& p : files) {
    TagLib::FileStream stream(p.c_str(), true);
    TagLib::FileRef ref(&stream);
    if (ref.isNull()) continue;
    if (TagLib::Tag* t = ref.tag()) sink += t->title().size() + t->artist().size() + t->album().size();
    if (ref.audioProperties()) sink += ref.audioProperties()->lengthInMilliseconds();
  }
  double s = seconds_since(t0);
  if (sink == 42) std::cout << "";
  return s;
}

// When each phase of the last timed scan began, in seconds from its start:
// reading (after the walk and the comparison with the rows), finishing (the
// clean-up after the files are written), and when the run returned (the rest
// is the memory given back).
double phase_reading = 0, phase_finishing = 0, phase_done = 0;

double timed_scan(AppState& state, scanner::ScanSummary& out) {
  auto t0 = Clock::now();
  double c0 = cpu_seconds();
  long f0 = page_faults();
  phase_reading = phase_finishing = -1;
  out = scanner::run_library_scan(state, [t0](const scanner::ScanProgress& p) {
    if (p.phase == "reading" && phase_reading < 0) phase_reading = seconds_since(t0);
    if (p.phase == "finishing" && phase_finishing < 0) phase_finishing = seconds_since(t0);
  });
  phase_done = seconds_since(t0);
#if __has_include("lib/heap.hpp")
  scanner::give_back_run_memory();  // as the program does after each run
#endif
  last_cpu = cpu_seconds() - c0;
  last_faults = page_faults() - f0;
  return seconds_since(t0);
}

void report(const char* what, double secs, size_t files, const scanner::ScanSummary& s) {
  std::printf(
      "%-34s %8.3f s  %9.0f files/s  cpu %6.2f s  faults %6ld  (added %lld, updated %lld, missing %lld, removed %lld, "
      "total %lld)\n",
      what, secs, files / secs, last_cpu, last_faults, static_cast<long long>(s.added),
      static_cast<long long>(s.updated), static_cast<long long>(s.missing), static_cast<long long>(s.removed),
      static_cast<long long>(s.total));
}

// The first scan, then `rescans` unchanged ones with their phases; the first
// rescan beside the median of the later ones.
void first_and_unchanged_rescans(AppState& state, size_t files, int rescans) {
  scanner::ScanSummary s;
  double first = timed_scan(state, s);
  report("first full scan", first, files, s);
  const double rss_first = rss_mb();
  std::vector<double> later;
  double first_rescan = 0;
  for (int i = 0; i < rescans; ++i) {
    double wall = timed_scan(state, s);
    std::printf(
        "unchanged rescan %2d  %6.1f ms  cpu %6.1f ms  faults %5ld  walk and compare %6.1f ms  read %5.1f ms  "
        "clean-up %5.1f ms  give back %4.1f ms  (changed %lld)\n",
        i + 1, wall * 1e3, last_cpu * 1e3, last_faults, phase_reading * 1e3, (phase_finishing - phase_reading) * 1e3,
        (phase_done - phase_finishing) * 1e3, (wall - phase_done) * 1e3,
        static_cast<long long>(s.added + s.updated + s.missing + s.removed));
    if (i == 0) {
      first_rescan = wall;
    } else {
      later.push_back(wall);
    }
  }
  if (later.empty()) return;
  std::sort(later.begin(), later.end());
  double median = later[later.size() / 2];
  std::printf("first unchanged rescan %.1f ms, later ones' median %.1f ms: %.2fx\n", first_rescan * 1e3, median * 1e3,
              first_rescan / median);
  std::printf("memory: %.0f MB after the first scan, %.0f MB after the rescans\n", rss_first, rss_mb());
}

}  // namespace

// The library folder: made fresh in the run's own folder, or, with
// ORVANTA_SCAN_BENCH_LIB set, made once there and reused by later runs (files
// this run moves are moved back at the end, and at the start after a run that
// was stopped).
std::vector<fs::path> library_files(const fs::path& run_root, size_t count, fs::path& lib) {
  const char* keep = std::getenv("ORVANTA_SCAN_BENCH_LIB");
  lib = keep ? fs::path(keep) / ("lib-" + std::to_string(count)) : run_root / "lib";
  const fs::path made = lib / ".made";
  if (keep && fs::exists(made)) {
    std::vector<fs::path> files = bench::scan_library_files(lib, count);
    for (const auto& f : files) {
      fs::path moved = f.parent_path() / ("moved " + f.filename().string());
      if (fs::exists(moved)) fs::rename(moved, f);
    }
    std::printf("reusing %zu tagged files in %s\n\n", count, lib.c_str());
    return files;
  }
  std::printf("making %zu tagged files in %s ...\n", count, lib.c_str());
  auto t0 = Clock::now();
  std::vector<fs::path> files = bench::make_scan_library(lib, count);
  if (keep) std::ofstream{made};
  std::printf("made in %.1f s\n\n", seconds_since(t0));
  return files;
}

int main(int argc, char** argv) {
#if __has_include("lib/heap.hpp")
  heap::configure();  // as the program does first thing
#endif
  size_t count = 20000;
  bool first_only = false;
  int rescans = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--first-only") {
      first_only = true;
    } else if (std::string(argv[i]) == "--rescans" && i + 1 < argc) {
      rescans = std::stoi(argv[++i]);
    } else {
      count = std::stoul(argv[i]);
    }
  }
  fs::path root = fs::temp_directory_path() / ("orvanta-scan-bench-" + std::to_string(::getpid()));
  fs::create_directories(root / "data");
  fs::create_directories(root / "artwork");
  try {
    fs::path lib;
    std::vector<fs::path> files = library_files(root, count, lib);

    NullEvents events;
    FileScope scope;
    db::Connection conn = open_database((root / "data" / "library.db").string());
    migrate_database(conn);
    AppState state(root / "data" / "library.db", root / "artwork", std::move(conn), Services{&events, nullptr, &scope});
    {
      auto c = state.db.lock();
      save_library_folders(*c, {lib.string()});
    }
    if (rescans > 0) {
      first_and_unchanged_rescans(state, files.size(), rescans);
      fs::remove_all(root);
      return 0;
    }

    double bare_cpu0 = cpu_seconds();
    double bare = bare_taglib_loop(files);
    double bare_cpu = cpu_seconds() - bare_cpu0;
    std::printf("%-34s %8.3f s  %9.0f files/s  cpu %6.2f s\n", "bare TagLib loop (1 thread)", bare, files.size() / bare,
                bare_cpu);

    scanner::ScanSummary s;
    double first = timed_scan(state, s);
    report("first full scan", first, files.size(), s);
    std::printf("first scan vs bare loop: cpu %.2fx, wall %.2fx\n", last_cpu / bare_cpu, first / bare);
    if (first_only) {
      fs::remove_all(root);
      return 0;
    }
    double unchanged = timed_scan(state, s);
    report("unchanged rescan", unchanged, files.size(), s);

    size_t touched = 0;
    for (size_t i = 0; i < files.size(); i += 100, ++touched) {
      struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(::time(nullptr) + static_cast<time_t>(i)), 0}};
      ::utimensat(AT_FDCWD, files[i].c_str(), times, 0);
    }
    double touched_s = timed_scan(state, s);
    report("rescan after touching 1%", touched_s, files.size(), s);

    // 100,000 missing rows under the library folder, then 2% of the files moved
    // to new names: each moved file looks for its old row among the missing ones.
    {
      auto c = state.db.lock();
      c->exec("BEGIN");
      auto st = c->prepare(
          "INSERT INTO songs (path, title, artist, duration, file_size, file_mtime, date_added, missing)\n"
          "VALUES (?1, ?2, 'Gone', 100, ?3, 0, 0, 1)");
      std::mt19937_64 rng(7);
      for (int i = 0; i < 100000; ++i) {
        st.bind_values((lib / "gone" / (std::to_string(i) + ".mp3")).string(), "Gone " + std::to_string(i),
                       static_cast<int64_t>(1000 + rng() % 5000000));
        st.exec();
        st.reset();
      }
      c->exec("COMMIT");
    }
    size_t moved = 0;
    for (size_t i = 5; i < files.size(); i += 50, ++moved) {
      fs::path to = files[i];
      to.replace_filename("moved " + files[i].filename().string());
      fs::rename(files[i], to);
    }
    double moved_s = timed_scan(state, s);
    report("rescan, 2% moved, 100k missing", moved_s, files.size(), s);
    double missing_s = timed_scan(state, s);
    report("unchanged rescan, 100k missing", missing_s, files.size(), s);

    // Memory over ten more unchanged rescans: what the first leaves, what the
    // others add.
    double rss_before = rss_mb(), rss_first = 0;
    std::vector<double> walls, cpus, faults;
    for (int i = 0; i < 10; ++i) {
      walls.push_back(timed_scan(state, s));
      cpus.push_back(last_cpu);
      faults.push_back(static_cast<double>(last_faults));
      if (i == 0) rss_first = rss_mb();
    }
    std::sort(walls.begin(), walls.end());
    std::sort(cpus.begin(), cpus.end());
    std::sort(faults.begin(), faults.end());
    std::printf(
        "ten more unchanged rescans, 100k missing: wall median %.3f s (%.3f-%.3f), cpu median %.2f s, faults median "
        "%.0f\n",
        walls[5], walls[0], walls[9], cpus[5], faults[5]);
    std::printf("memory over ten unchanged rescans: %.0f MB before, %.0f MB after the first, %.0f MB after ten\n",
                rss_before, rss_first, rss_mb());

    std::printf("\nfirst scan vs bare loop: %.2fx the bare loop's speed (target >= 1)\n", bare / first);
    std::printf("unchanged rescan: %.3f s, with the missing rows %.3f s (target < 0.35 s)\n", unchanged, missing_s);
    std::printf("touched %zu files, moved %zu files\n", touched, moved);
    for (size_t i = 5; i < files.size(); i += 50) {
      fs::path from = files[i];
      from.replace_filename("moved " + files[i].filename().string());
      fs::rename(from, files[i]);
    }
  } catch (const std::exception& e) {
    std::cerr << "scan_bench: " << e.what() << std::endl;
    fs::remove_all(root);
    return 1;
  }
  if (std::getenv("ORVANTA_BENCH_KEEP")) {
    std::printf("kept %s\n", root.c_str());
  } else {
    fs::remove_all(root);
  }
  return 0;
}
