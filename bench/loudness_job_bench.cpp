// The loudness job's own cost, apart from decoding: a library of FILES present,
// never-measured songs beside MISSING missing ones that were never measured
// either, measured by a stand-in that answers at once. The job's time should
// follow the files it measures, not the rows it skips.
// Usage: loudness_job_bench [FILES [MISSING]]   (defaults: 20000 files, 99600 missing)
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench_services.hpp"
#include "lib/app_state.hpp"
#include "lib/database.hpp"
#include "lib/file_scope.hpp"
#include "loudness/loudness_run.hpp"

using namespace orvanta;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Missing rows first (an old folder's songs have the lower ids), then the files.
void fill(db::Connection& conn, int files, int missing) {
  db::Transaction tx(conn);
  auto insert = conn.prepare(
      "INSERT INTO songs (path, title, artist, date_added, missing, file_size) VALUES (?1, ?2, 'Artist', 0, ?3, ?4)");
  for (int i = 0; i < missing + files; ++i) {
    bool gone = i < missing;
    insert.bind_values("/bench/" + std::to_string(i) + ".flac", "Song " + std::to_string(i), gone ? 1 : 0, 1000 + i)
        .exec();
    insert.reset();
  }
  tx.commit();
}

double run_job(int files, int missing) {
  fs::path dir = fs::temp_directory_path() / ("orvanta-loudness-job-bench-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path db_path = dir / "library.db";
  db::Connection conn = open_database(db_path.string());
  migrate_database(conn);
  fill(conn, files, missing);
  bench::NullEvents events;
  bench::NullPlatform platform;
  FileScope scope;
  AppState state(db_path, dir, std::move(conn), Services{&events, &platform, &scope});
  auto t0 = Clock::now();
  loudness::run_loudness_analysis(state, [](const std::string&) {
    return loudness::MeasureResult(loudness::Measured{-14, 0.9});
  });
  double s = std::chrono::duration<double>(Clock::now() - t0).count();
  int64_t left = 0;
  {
    auto st = state.db.lock()->prepare("SELECT COUNT(*) FROM songs WHERE loudness_state = 0 AND missing = 0");
    st.step();
    left = st.get_i64(0);
  }
  if (left != 0) std::printf("  (%lld files left unmeasured)\n", static_cast<long long>(left));
  fs::remove_all(dir);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
  const int missing = argc > 2 ? std::max(0, std::atoi(argv[2])) : 99600;
  std::printf("%d files, no missing rows: %.2f s\n", files, run_job(files, 0));
  std::printf("%d files, %d missing rows: %.2f s\n", files, missing, run_job(files, missing));
  return 0;
}
