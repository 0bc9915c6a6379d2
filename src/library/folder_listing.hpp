#pragma once
// One folder's view built from the song rows below it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "lib/db.hpp"
#include "lib/json.hpp"

namespace orvanta::library {

struct FolderEntry {
  std::string path;
  std::string name;
  int64_t song_count = 0;
  double duration = 0;
  std::optional<std::string> artwork_path;
  bool is_library_folder = false;
};
Json folder_entry_json(const FolderEntry& e);

struct FolderContents {
  std::vector<FolderEntry> folders;  // immediate sub-folders, sorted by lower-cased name
  std::vector<int64_t> song_ids;     // songs lying directly in the folder, in path order
  int64_t total_songs = 0;
  double total_duration = 0;
};

// The caller holds the connection's lock. Above `range_scan_limit` rows below the
// folder, the rows are read in one pass over the table instead of through the
// path index (the result is the same).
FolderContents list_folder(db::Connection& conn, const std::string& folder, int64_t range_scan_limit = 8000);

}  // namespace orvanta::library
