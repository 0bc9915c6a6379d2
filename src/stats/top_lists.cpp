#include "stats/top_lists.hpp"

#include <algorithm>

namespace orvanta::stats {

namespace {

// Keeps the greater path in text order; a null path never wins (as SQL's MAX).
void keep_max(std::optional<std::string>& into, const std::optional<std::string>& path) {
  if (path && (!into || *path > *into)) into = path;
}

void fill_names(db::Connection& conn, const char* sql, std::vector<TopItem>& items) {
  auto st = conn.prepare(sql);
  for (TopItem& item : items) {
    st.reset();
    st.bind_values(item.id);
    if (st.step()) item.name = st.get_text(0);
  }
}

}  // namespace

Albums read_albums(db::Connection& conn, const SongTable& songs, bool few) {
  Albums albums;
  if (few) {
    std::vector<int64_t> ids;
    for (size_t i = 0; i < songs.size(); ++i)
      if (songs.info(i).has_album) ids.push_back(songs.info(i).album_id);
    auto st = conn.prepare("SELECT id, name, artwork_path FROM albums WHERE id IN (SELECT value FROM json_each(?1))");
    st.bind_values(db::json_id_array(ids));
    while (st.step()) albums.emplace(st.get_i64(0), AlbumInfo{st.get_text(1), st.opt_text(2)});
    return albums;
  }
  auto st = conn.prepare("SELECT id, name, artwork_path FROM albums");
  while (st.step()) albums.emplace(st.get_i64(0), AlbumInfo{st.get_text(1), st.opt_text(2)});
  return albums;
}

std::vector<TopItem> top_ten(std::unordered_map<int64_t, TopItem>& items) {
  std::vector<TopItem> all;
  all.reserve(items.size());
  for (auto& [id, item] : items) all.push_back(std::move(item));
  auto better = [](const TopItem& a, const TopItem& b) { return a.plays != b.plays ? a.plays > b.plays : a.id < b.id; };
  size_t n = std::min<size_t>(10, all.size());
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), all.end(), better);
  all.resize(n);
  return all;
}

std::vector<TopItem> top_people(db::Connection& conn, const std::string& links_sql, const char* name_sql,
                                const std::vector<SongTally>& per_song, const SongTable& songs, const Albums& albums,
                                const std::optional<std::vector<int64_t>>& few) {
  std::unordered_map<int64_t, TopItem> people;
  auto st = conn.prepare(few ? links_sql + (links_sql.find(" WHERE ") == std::string::npos ? " WHERE " : " AND ") +
                                   "song_id IN (SELECT value FROM json_each(?1))"
                             : links_sql);
  if (few) st.bind_values(db::json_id_array(*few));
  while (st.step()) {
    int64_t index = songs.index(st.get_i64(0));
    if (index < 0 || per_song[static_cast<size_t>(index)].plays == 0) continue;
    int64_t person = st.get_i64(1);
    TopItem& item = people[person];
    item.id = person;
    item.plays += per_song[static_cast<size_t>(index)].plays;
    const SongInfo& song = songs.info(static_cast<size_t>(index));
    if (song.has_album) {
      auto al = albums.find(song.album_id);
      if (al != albums.end()) keep_max(item.artwork_path, al->second.artwork);
    }
  }
  std::vector<TopItem> top = top_ten(people);
  fill_names(conn, name_sql, top);
  return top;
}

std::vector<TopItem> top_albums(const std::vector<SongTally>& per_song, const SongTable& songs, const Albums& albums) {
  std::unordered_map<int64_t, TopItem> per_album;
  for (size_t i = 0; i < per_song.size(); ++i) {
    const SongTally& t = per_song[i];
    const SongInfo& song = songs.info(i);
    if (t.plays == 0 || !song.has_album) continue;
    auto al = albums.find(song.album_id);
    if (al == albums.end()) continue;
    TopItem& item = per_album[song.album_id];
    item.id = song.album_id;
    item.name = al->second.name;
    item.artwork_path = al->second.artwork;
    item.plays += t.plays;
  }
  return top_ten(per_album);
}

}  // namespace orvanta::stats
