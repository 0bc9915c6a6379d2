#include "library/folder_listing.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "lib/app_error.hpp"
#include "lib/text.hpp"
#include "library/folder_paths.hpp"
#include "library/id_map.hpp"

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

struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};

// Sub-folder entries being gathered, found by name without copying it.
struct Gathering {
  FolderContents out;
  std::unordered_map<std::string, size_t, ViewHash, std::equal_to<>> by_name;
  std::vector<std::string> first_path;  // per entry: the smallest path seen below it
  std::vector<std::string> cover_path;  // per entry: the smallest path that supplied its cover
  size_t last = 0;                      // the entry found last, + 1 (0: none yet)

  size_t entry_index(const std::string& prefix, std::string_view name) {
    // Rows of one folder tend to come together: try the last entry first.
    if (last && out.folders[last - 1].name == name) return last - 1;
    auto it = by_name.find(name);
    if (it == by_name.end()) {
      FolderEntry e;
      e.name = std::string(name);
      e.path = prefix + e.name;
      it = by_name.emplace(e.name, out.folders.size()).first;
      out.folders.push_back(std::move(e));
      first_path.emplace_back();
      cover_path.emplace_back();
    }
    last = it->second + 1;
    return it->second;
  }
  FolderEntry& entry(const std::string& prefix, std::string_view name) {
    return out.folders[entry_index(prefix, name)];
  }
};

std::string_view text_view(const db::Statement& st, int col) {
  const unsigned char* p = sqlite3_column_text(st.raw(), col);
  return p ? std::string_view(reinterpret_cast<const char*>(p),
                              static_cast<size_t>(sqlite3_column_bytes(st.raw(), col)))
           : std::string_view();
}

void sort_entries(FolderContents& out) {
  std::vector<std::pair<std::string, size_t>> keys;
  keys.reserve(out.folders.size());
  for (size_t i = 0; i < out.folders.size(); ++i) keys.emplace_back(text::to_lower(out.folders[i].name), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<FolderEntry> sorted;
  sorted.reserve(keys.size());
  for (auto& k : keys) sorted.push_back(std::move(out.folders[k.second]));
  out.folders = std::move(sorted);
}

std::optional<std::string> album_cover(db::Connection& conn, int64_t album_id,
                                       std::unordered_map<int64_t, std::optional<std::string>>& memo) {
  auto it = memo.find(album_id);
  if (it != memo.end()) return it->second;
  auto st = conn.cached("SELECT artwork_path FROM albums WHERE id = ?1");
  st.bind_values(album_id);
  std::optional<std::string> cover = st.step() ? st.opt_text(0) : std::nullopt;
  memo.emplace(album_id, cover);
  return cover;
}

// The albums that have a cover, by id.
IdMap<std::string> album_covers(db::Connection& conn) {
  std::vector<std::pair<int64_t, std::string>> rows;
  auto st = conn.prepare("SELECT id, artwork_path FROM albums WHERE artwork_path IS NOT NULL");
  while (st.step()) rows.emplace_back(st.get_i64(0), st.get_text(1));
  IdMap<std::string> covers;
  covers.build(rows);
  return covers;
}

// Many rows, read in path order along songs_folder_order, which holds every
// column read here: no table row is read, each entry's rows come together, and
// its cover is the first one met. Nothing when the index is not there (a
// database whose indexes could not be made).
std::optional<FolderContents> list_along_folder_index(db::Connection& conn, const std::string& prefix) {
  std::optional<db::Statement> st;
  try {
    st.emplace(conn.prepare(
        "SELECT s.id, s.path, s.duration, s.artwork_path, s.album_id FROM songs s INDEXED BY songs_folder_order\n"
        "         WHERE s.missing = 0 AND s.path >= ?1 AND s.path < ?2 ORDER BY s.path"));
  } catch (const AppError&) {
    return std::nullopt;
  }
  st->bind_values(prefix, folder_prefix_end(prefix));
  Gathering g;
  IdMap<std::string> covers = album_covers(conn);
  while (st->step()) {
    std::string_view path = text_view(*st, 1);
    double duration = st->get_f64(2);
    g.out.total_songs += 1;
    g.out.total_duration += duration;
    std::string_view rest = path.substr(prefix.size());
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
      g.out.song_ids.push_back(st->get_i64(0));
      continue;
    }
    FolderEntry& e = g.entry(prefix, rest.substr(0, slash));
    e.song_count += 1;
    e.duration += duration;
    // The first cover in path order: the song's own, else its album's.
    if (e.artwork_path) continue;
    if (!st->is_null(3))
      e.artwork_path = std::string(text_view(*st, 3));
    else if (!st->is_null(4))
      if (const std::string* cover = covers.find(st->get_i64(4))) e.artwork_path = *cover;
  }
  sort_entries(g.out);
  return std::move(g.out);
}

// Few rows: read them in path order through the path index (a range on path
// selects exactly the paths that begin with the prefix).
FolderContents list_in_path_order(db::Connection& conn, const std::string& prefix) {
  Gathering g;
  std::unordered_map<int64_t, std::optional<std::string>> covers;
  auto st = conn.cached(
      "SELECT s.id, s.path, s.duration, s.artwork_path, s.album_id FROM songs s\n"
      "         WHERE s.path >= ?1 AND s.path < ?2 AND +s.missing = 0 ORDER BY s.path");
  st.bind_values(prefix, folder_prefix_end(prefix));
  while (st.step()) {
    std::string path = st.get_text(1);
    double duration = st.get_f64(2);
    g.out.total_songs += 1;
    g.out.total_duration += duration;
    std::string_view rest = std::string_view(path).substr(prefix.size());
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
      g.out.song_ids.push_back(st.get_i64(0));
      continue;
    }
    FolderEntry& e = g.entry(prefix, rest.substr(0, slash));
    e.song_count += 1;
    e.duration += duration;
    // The first cover in path order: the song's own, else its album's.
    if (!e.artwork_path) {
      e.artwork_path = st.opt_text(3);
      if (!e.artwork_path && !st.is_null(4)) e.artwork_path = album_cover(conn, st.get_i64(4), covers);
    }
  }
  sort_entries(g.out);
  return std::move(g.out);
}

// Many rows: one pass over the table in storage order, with no per-row index
// lookup and no sort of all paths. What path order decides is kept per entry
// instead: the smallest path below it (its place among names that lower-case
// alike) and the smallest path that has a cover.
FolderContents list_in_storage_order(db::Connection& conn, const std::string& prefix) {
  Gathering g;
  IdMap<std::string> covers = album_covers(conn);
  std::vector<std::pair<std::string, int64_t>> direct;
  auto st = conn.cached(
      "SELECT s.id, s.path, s.duration, s.artwork_path, s.album_id FROM songs s\n"
      "         WHERE +s.path >= ?1 AND +s.path < ?2 AND +s.missing = 0");
  st.bind_values(prefix, folder_prefix_end(prefix));
  // Nothing is copied per row: texts are read in place, and a path or a cover
  // is copied only when it becomes an entry's smallest.
  while (st.step()) {
    std::string_view path = text_view(st, 1);
    double duration = st.get_f64(2);
    g.out.total_songs += 1;
    g.out.total_duration += duration;
    std::string_view rest = path.substr(prefix.size());
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos) {
      direct.emplace_back(std::string(path), st.get_i64(0));
      continue;
    }
    size_t index = g.entry_index(prefix, rest.substr(0, slash));
    FolderEntry& e = g.out.folders[index];
    e.song_count += 1;
    e.duration += duration;
    if (g.first_path[index].empty() || path < g.first_path[index]) g.first_path[index] = path;
    if (e.artwork_path && !(path < g.cover_path[index])) continue;
    const std::string* album_cover_path = nullptr;
    std::string_view own;
    if (!st.is_null(3))
      own = text_view(st, 3);
    else if (!st.is_null(4))
      album_cover_path = covers.find(st.get_i64(4));
    if (st.is_null(3) && !album_cover_path) continue;
    e.artwork_path = album_cover_path ? *album_cover_path : std::string(own);
    g.cover_path[index] = path;
  }
  // Entries in path order of their first song, then by lower-cased name.
  std::vector<size_t> order(g.out.folders.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return g.first_path[a] < g.first_path[b]; });
  std::vector<FolderEntry> in_path_order;
  in_path_order.reserve(order.size());
  for (size_t i : order) in_path_order.push_back(std::move(g.out.folders[i]));
  g.out.folders = std::move(in_path_order);
  sort_entries(g.out);
  std::sort(direct.begin(), direct.end());
  for (auto& d : direct) g.out.song_ids.push_back(d.second);
  return std::move(g.out);
}

}  // namespace

FolderContents list_folder(db::Connection& conn, const std::string& folder, int64_t range_scan_limit) {
  std::string prefix = folder_prefix(folder);
  int64_t count = 0;
  {
    // Counted on the path index alone, and only up to the limit.
    auto st = conn.cached("SELECT COUNT(*) FROM (SELECT 1 FROM songs WHERE path >= ?1 AND path < ?2 LIMIT ?3)");
    st.bind_values(prefix, folder_prefix_end(prefix), std::max<int64_t>(0, range_scan_limit) + 1);
    st.step();
    count = st.get_i64(0);
  }
  if (count <= range_scan_limit) return list_in_path_order(conn, prefix);
  if (auto listed = list_along_folder_index(conn, prefix)) return std::move(*listed);
  return list_in_storage_order(conn, prefix);
}

}  // namespace orvanta::library
