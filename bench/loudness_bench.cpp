// Loudness analysis throughput against ffmpeg's ebur128 filter.
// Usage: loudness_bench [FILES [SECONDS]]   (defaults: 200 files of 180 s)
// Makes one FLAC and one MP3 of pink noise with ffmpeg in a temp folder and copies
// them to FILES files (half of each), then measures them all with our analysis
// (two threads) and with `ffmpeg -af ebur128=peak=sample -f null -` on two
// parallel processes, and prints both throughputs in times real time.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "loudness/measure.hpp"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Runs a program found through PATH, waits for it and returns its exit code. The result is -1 when
// it could not be started or was ended by a signal, so callers only need to compare with 0.
int run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // The pointers refer to the strings in `args`, which outlive the spawn; the cast is there
  // because posix_spawnp takes pointers to non-const char.
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Output and error text go to /dev/null, so a program's messages neither mix with the results
  // nor fill a pipe.
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // At least two files, so that both formats are present.
  const int files = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
  const int seconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 180;
  fs::path dir = fs::temp_directory_path() / ("orvanta-loudness-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);

  auto t0 = Clock::now();
  const std::string src = "anoisesrc=color=pink:sample_rate=44100:amplitude=0.3:duration=" + std::to_string(seconds);
  const std::string flac = (dir / "src.flac").string(), mp3 = (dir / "src.mp3").string();
  // The MP3 is made only if the FLAC succeeded; either failure ends the benchmark, as there would
  // be nothing to copy.
  if (run({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", src, "-ac", "2", flac}) != 0 ||
      run({"ffmpeg", "-nostdin", "-y", "-f", "lavfi", "-i", src, "-ac", "2", "-b:a", "192k", mp3}) != 0) {
    std::fprintf(stderr, "loudness_bench: ffmpeg could not make the source files\n");
    return 1;
  }
  std::vector<std::string> paths;
  for (int i = 0; i < files; ++i) {
    // Even numbers become FLAC and odd ones MP3, so five files would be three FLAC and two MP3.
    fs::path p = dir / ("song" + std::to_string(i) + (i % 2 ? ".mp3" : ".flac"));
    fs::copy_file(i % 2 ? mp3 : flac, p);
    paths.push_back(p.string());
  }
  std::printf("made %d files of %d s (FLAC and MP3) in %.1f s\n", files, seconds, seconds_since(t0));
  // Seconds of audio in the whole set: 200 files of 180 s are 36,000 s, so finishing in 60 s would
  // be 600x real time.
  const double audio = static_cast<double>(files) * seconds;

  // Warm the page cache for both contestants alike.
  for (const auto& p : paths) run({"cat", p});

  std::atomic<int> failed{0};
  auto t1 = Clock::now();
  // Two slots, one of them reserved for the calling thread, so main works beside at most one TBB
  // worker. This matches the two ffmpeg processes below.
  tbb::task_arena pool(2, 1);
  pool.execute([&] {
    // Grain size 1 with simple_partitioner splits the range down to single files, so a thread that
    // finishes early can take another file instead of waiting on a large chunk.
    tbb::parallel_for(
        tbb::blocked_range<size_t>(0, paths.size(), 1),
        [&](const tbb::blocked_range<size_t>& r) {
          for (size_t i = r.begin(); i != r.end(); ++i)
            if (!std::holds_alternative<orvanta::loudness::Measured>(orvanta::loudness::measure_loudness(paths[i])))
              ++failed;
        },
        tbb::simple_partitioner());
  });
  const double ours = seconds_since(t1);

  // Hands out the files: fetch_add returns the old value, so no index goes to both workers. With
  // 200 files the indexes 0 to 199 are used, and each worker stops at the first number past them.
  std::atomic<size_t> next{0};
  std::atomic<int> ff_failed{0};
  auto t2 = Clock::now();
  std::vector<std::thread> workers;
  for (int w = 0; w < 2; ++w)
    workers.emplace_back([&] {
      // One process is started per file, so ffmpeg's start-up is part of its measured time.
      for (size_t i; (i = next.fetch_add(1)) < paths.size();)
        if (run({"ffmpeg", "-nostdin", "-hide_banner", "-i", paths[i], "-af", "ebur128=peak=sample", "-f", "null",
                 "-"}) != 0)
          ++ff_failed;
    });
  for (auto& w : workers) w.join();
  const double theirs = seconds_since(t2);

  std::printf("ours  : %.1f s, %.0fx real time (%d failures)\n", ours, audio / ours, failed.load());
  std::printf("ffmpeg: %.1f s, %.0fx real time (%d failures)\n", theirs, audio / theirs, ff_failed.load());
  // Throughput is audio / time and the audio is the same for both, so it cancels out: 30 s for
  // ours and 45 s for ffmpeg give 45 / 30 = 1.50.
  std::printf("ratio (ours / ffmpeg throughput): %.2f  (target >= 1.00)\n", theirs / ours);
  fs::remove_all(dir);
  return 0;
}
