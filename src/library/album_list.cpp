/*
 * Builds the album list in memory instead of through one grouped query. A pass over the songs sums
 * up each album's present songs by album id, a pass over the albums joins those totals to the
 * album records, and a sort of row numbers sets the order. The comparator in list_albums follows
 * the ORDER BY texts of album_order key by key, so a change to an order has to be made in both.
 */
#include "library/album_list.hpp"

#include <algorithm>
#include <unordered_map>

#include "library/sort_values.hpp"

namespace orvanta::library {

const char* album_order(const std::string& sort) {
  if (sort == "artist") return "al.display_artist COLLATE NOCASE, al.year, al.name COLLATE NOCASE";
  if (sort == "recent") return "MAX(s.date_added) DESC";
  if (sort == "year") return "al.year DESC, al.name COLLATE NOCASE";
  return "al.name COLLATE NOCASE";
}

namespace {

struct AlbumRow {
  Album album;
  // Sort keys are kept beside the album because its own fields are made for display: a missing
  // display_artist reads "Unknown Artist" there, but must sort as the raw column does.
  SortValue name, display_artist, year;
  SortValue newest;  // MAX(date_added) of its present songs
};

struct Gathered {
  int64_t count = 0;
  double duration = 0;
  SortValue newest;
};

}  // namespace

std::vector<Album> list_albums(db::Connection& conn, const std::string& sort) {
  std::unordered_map<int64_t, Gathered> totals;
  {
    // Answered from the songs_album_totals index, which holds these columns and
    // gives each album's rows together: one look-up per album, not per song.
    auto st =
        conn.prepare("SELECT album_id, duration, date_added FROM songs WHERE album_id IS NOT NULL AND missing = 0");
    // The entry of the album being summed, looked up again only when the id changes. The pointer
    // survives later insertions because unordered_map never moves its elements. Should an album's
    // rows come apart, the look-up finds the same entry and goes on counting.
    Gathered* g = nullptr;
    int64_t current = 0;
    while (st.step()) {
      int64_t id = st.get_i64(0);
      if (!g || id != current) {
        g = &totals[id];
        current = id;
      }
      g->count += 1;
      g->duration += st.get_f64(1);
      SortValue added = read_sort_value(st, 2);
      // The first song's value is taken whatever it is, as newest holds nothing read from the
      // database before that.
      if (g->count == 1 || compare_sort_values(added, g->newest, false) > 0) g->newest = std::move(added);
    }
  }
  std::vector<AlbumRow> rows;
  rows.reserve(totals.size());
  {
    auto st = conn.prepare(
        "SELECT al.id, al.name, COALESCE(al.display_artist, 'Unknown Artist'), al.artist_id, al.year, "
        "al.artwork_path,\n"
        "    al.display_artist FROM albums al");
    while (st.step()) {
      int64_t id = st.get_i64(0);
      auto it = totals.find(id);
      // An album without a present song has no totals and is left out.
      if (it == totals.end()) continue;
      AlbumRow& r = rows.emplace_back();
      r.album.id = id;
      r.album.name = st.get_text(1);
      r.album.artist = st.get_text(2);
      r.album.artist_id = st.opt_i64(3);
      r.album.year = st.opt_i64(4);
      r.album.artwork_path = st.opt_text(5);
      r.album.song_count = it->second.count;
      r.album.duration = it->second.duration;
      r.name = read_sort_value(st, 1);
      r.year = read_sort_value(st, 4);
      r.display_artist = read_sort_value(st, 6);
      r.newest = std::move(it->second.newest);
    }
  }
  enum class By { name, artist, recent, year };
  const By order = sort == "artist" ? By::artist : sort == "recent" ? By::recent : sort == "year" ? By::year : By::name;
  auto by = [order](const AlbumRow& a, const AlbumRow& b) -> int {
    switch (order) {
      case By::artist:
        if (int c = compare_sort_values(a.display_artist, b.display_artist, true)) return c;
        if (int c = compare_sort_values(a.year, b.year, false)) return c;
        return compare_sort_values(a.name, b.name, true);
      case By::recent: return -compare_sort_values(a.newest, b.newest, false);
      case By::year:
        // Negated for newest year first; the name below still runs forwards.
        if (int c = compare_sort_values(a.year, b.year, false)) return -c;
        return compare_sort_values(a.name, b.name, true);
      case By::name: break;
    }
    return compare_sort_values(a.name, b.name, true);
  };
  // The rows stay in place; only their numbers move while sorting.
  std::vector<uint32_t> place(rows.size());
  for (size_t i = 0; i < place.size(); ++i) place[i] = static_cast<uint32_t>(i);
  std::sort(place.begin(), place.end(), [&](uint32_t x, uint32_t y) {
    const AlbumRow& a = rows[x];
    const AlbumRow& b = rows[y];
    int c = by(a, b);
    // std::sort does not keep ties in place, so the id decides them: albums 7 and 12 with equal
    // keys come as 7, 12, in the descending orders too.
    return c != 0 ? c < 0 : a.album.id < b.album.id;
  });
  std::vector<Album> out;
  out.reserve(rows.size());
  for (uint32_t i : place) out.push_back(std::move(rows[i].album));
  return out;
}

}  // namespace orvanta::library
