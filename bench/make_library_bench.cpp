// Writes the 100,000-song synthetic library into a data folder, for the page
// benchmark (bench/ui_bench.mjs), which then starts `orvanta --headless` with
// XDG_DATA_HOME pointing there.
//   make_library_bench [--user-data] <XDG_DATA_HOME folder>
// With --user-data it adds 1,000,000 plays and 201 playlists (synthetic_user_data.hpp).
// The library folder it records does not exist, so the program's start-up scan
// stops at once and leaves the songs as they are.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "lib/database.hpp"
#include "lib/settings.hpp"
#include "synthetic_library.hpp"
#include "synthetic_user_data.hpp"

using namespace orvanta;

int main(int argc, char** argv) {
  const bool user_data = argc == 3 && std::strcmp(argv[1], "--user-data") == 0;
  if (argc != 2 && !user_data) {
    std::fprintf(stderr, "usage: %s [--user-data] <data-home>\n", argv[0]);
    return 2;
  }
  try {
    std::filesystem::path dir = std::filesystem::path(argv[argc - 1]) / "com.brenmoor.orvanta";
    std::filesystem::create_directories(dir);
    std::filesystem::path db_path = dir / "library.db";
    std::filesystem::remove(db_path);
    db::Connection conn = open_database(db_path.string());
    migrate_database(conn);
    bench::SyntheticOptions options;
    options.root = "/nonexistent-orvanta-bench/Music";
    bench::SyntheticLibrary lib = bench::build_synthetic_library(conn, options);
    if (user_data) bench::add_user_data(conn);
    set_setting(conn, "library_folders", "[\"" + lib.root + "\"]");
    set_setting(conn, "music_folder", lib.root);
    std::printf("%s\n", db_path.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make_library_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
