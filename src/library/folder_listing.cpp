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

namespace {

struct SongRow {
  int64_t id;
  std::string path;
  double duration;
  std::optional<std::string> artwork;  // the song's own cover
  std::optional<int64_t> album_id;
};

// Above the limit, one pass over the whole table in storage order is cheaper than
// a lookup per row through the path index.
std::vector<SongRow> rows_below(db::Connection& conn, const std::string& prefix, int64_t range_scan_limit) {
  std::string end = folder_prefix_end(prefix);
  int64_t count = 0;
  {
    auto st = conn.cached("SELECT COUNT(*) FROM songs WHERE path >= ?1 AND path < ?2");
    st.bind_values(prefix, end);
    st.step();
    count = st.get_i64(0);
  }
  std::vector<SongRow> rows;
  rows.reserve(static_cast<size_t>(count));
  auto read = [&](db::Statement& st) {
    while (st.step()) {
      rows.push_back({st.get_i64(0), st.get_text(1), st.get_f64(2), st.opt_text(3), st.opt_i64(4)});
    }
  };
  if (count <= range_scan_limit) {
    // A range on path (served by its unique index) selects exactly the paths
    // that begin with the prefix, in path order.
    auto st = conn.cached(
        "SELECT s.id, s.path, s.duration, s.artwork_path, s.album_id FROM songs s\n"
        "         WHERE s.path >= ?1 AND s.path < ?2 AND +s.missing = 0 ORDER BY s.path");
    st.bind_values(prefix, end);
    read(st);
  } else {
    auto st = conn.cached(
        "SELECT s.id, s.path, s.duration, s.artwork_path, s.album_id FROM songs s\n"
        "         WHERE +s.path >= ?1 AND +s.path < ?2 AND +s.missing = 0");
    st.bind_values(prefix, end);
    // Without ORDER BY the planner walks the table; the rows are put in path order here.
    read(st);
    std::sort(rows.begin(), rows.end(), [](const SongRow& a, const SongRow& b) { return a.path < b.path; });
  }
  return rows;
}

}  // namespace

FolderContents list_folder(db::Connection& conn, const std::string& folder, int64_t range_scan_limit) {
  std::string prefix = folder_prefix(folder);
  std::vector<SongRow> rows = rows_below(conn, prefix, range_scan_limit);
  FolderContents out;
  std::unordered_map<std::string, size_t> by_name;
  std::unordered_map<int64_t, std::optional<std::string>> album_artwork;
  auto album_cover = [&](int64_t album_id) -> std::optional<std::string> {
    auto it = album_artwork.find(album_id);
    if (it != album_artwork.end()) return it->second;
    auto st = conn.cached("SELECT artwork_path FROM albums WHERE id = ?1");
    st.bind_values(album_id);
    std::optional<std::string> cover = st.step() ? st.opt_text(0) : std::nullopt;
    album_artwork.emplace(album_id, cover);
    return cover;
  };
  for (SongRow& row : rows) {
    out.total_songs += 1;
    out.total_duration += row.duration;
    std::string_view rest = std::string_view(row.path).substr(prefix.size());
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
      out.song_ids.push_back(row.id);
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
    e.duration += row.duration;
    // The first cover in path order: the song's own, else its album's.
    if (!e.artwork_path) e.artwork_path = row.artwork ? row.artwork : (row.album_id ? album_cover(*row.album_id) : std::nullopt);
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
