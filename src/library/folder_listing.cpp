#include "library/folder_listing.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "library/folder_paths.hpp"
#include "library/names.hpp"

namespace orvanta::library {

Json folder_entry_json(const FolderEntry& e) {
  Json j = Json::object();
  j["path"] = e.path;
  j["name"] = e.name;
  j["songCount"] = e.song_count;
  j["duration"] = std::isfinite(e.duration) ? Json(e.duration) : Json(nullptr);
  j["artworkPath"] = e.artwork_path ? Json(*e.artwork_path) : Json(nullptr);
  j["isLibraryFolder"] = e.is_library_folder;
  return j;
}

FolderContents list_folder(db::Connection& conn, const std::string& folder) {
  std::string prefix = folder_prefix(folder);
  // A range on path (served by its unique index) selects exactly the paths that
  // begin with the prefix; rows arrive in path order.
  auto st = conn.cached(
      "SELECT s.id, s.path, s.duration, COALESCE(s.artwork_path, al.artwork_path)\n"
      "         FROM songs s LEFT JOIN albums al ON al.id = s.album_id\n"
      "         WHERE s.path >= ?1 AND s.path < ?2 AND +s.missing = 0 ORDER BY s.path");
  st.bind_values(prefix, folder_prefix_end(prefix));
  FolderContents out;
  std::unordered_map<std::string, size_t> by_name;
  while (st.step()) {
    int64_t id = st.get_i64(0);
    std::string path = st.get_text(1);
    double duration = st.get_f64(2);
    out.total_songs += 1;
    out.total_duration += duration;
    std::string_view rest = std::string_view(path).substr(prefix.size());
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
      out.song_ids.push_back(id);
      continue;
    }
    std::string name(rest.substr(0, slash));
    auto [it, fresh] = by_name.emplace(name, out.folders.size());
    if (fresh) {
      FolderEntry e;
      e.path = prefix + name;
      e.name = std::move(name);
      out.folders.push_back(std::move(e));
    }
    FolderEntry& e = out.folders[it->second];
    e.song_count += 1;
    e.duration += duration;
    if (!e.artwork_path) e.artwork_path = st.opt_text(3);
  }
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(out.folders.size());
  for (size_t i = 0; i < out.folders.size(); ++i) keys.emplace_back(lower_unicode(out.folders[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FolderEntry> sorted;
  sorted.reserve(keys.size());
  for (auto& k : keys) sorted.push_back(std::move(out.folders[k.second]));
  out.folders = std::move(sorted);
  return out;
}

}  // namespace orvanta::library
