// Song list commands: pages of present songs, their ids, songs by id, the count
// and the library totals.
#include <algorithm>
#include <memory>
#include <optional>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/data_versions.hpp"
#include "lib/read_cache.hpp"
#include "lib/remembered.hpp"
#include "library/library_commands.hpp"
#include "library/records.hpp"
#include "library/song_list_queries.hpp"
#include "library/song_order.hpp"
#include "library/warm_reads.hpp"

namespace orvanta::library {

namespace {

// The ids of every present song in the list's order. The order is kept while
// the library is unchanged, so the pages that follow, and the ids for playing
// the whole list, cost no second pass over the table.
std::string order_key(const std::string& sort, bool desc) { return "order:" + sort + (desc ? ":desc" : ":asc"); }

size_t ids_bytes(const std::vector<int64_t>& ids) { return ids.capacity() * sizeof(int64_t); }

// Only the play count order moves with plays; the others stay while songs are
// played and rated.
Reads order_reads(const std::string& sort) {
  return sort == "play_count" ? Reads::everything() : Reads::library_only();
}

std::shared_ptr<const std::vector<int64_t>> song_order(AppState& app, db::Connection& conn, const std::string& sort,
                                                       bool desc) {
  return cached_read<std::vector<int64_t>>(
      app.read_cache, conn, order_key(sort, desc),
      [&](db::Connection& c) { return sorted_song_ids(c, sort, desc, 0, -1); }, ids_bytes, order_reads(sort));
}

std::vector<Song> list_songs(AppState& app, db::Connection& conn, const std::string& sort, bool desc, int64_t offset,
                             int64_t limit) {
  // The page's ids first, then their records: the album averages and joins are
  // computed for the page only.
  auto order = song_order(app, conn, sort, desc);
  size_t n = order->size();
  size_t begin = offset <= 0 ? 0 : std::min(n, static_cast<size_t>(offset));
  size_t end = limit < 0 ? n : std::min(n, begin + static_cast<size_t>(limit));
  return songs_by_ids(conn, std::vector<int64_t>(order->begin() + static_cast<ptrdiff_t>(begin),
                                                 order->begin() + static_cast<ptrdiff_t>(end)));
}

// A page near the head of an ascending list whose whole order is not kept yet
// (the first page after start-up or after a change) is read along the order's
// index: it costs the rows up to its end, and does not wait for start-up
// warming to finish the whole order.
constexpr int64_t kHeadRows = 2000;

std::optional<std::vector<Song>> page_from_head(AppState& app, db::Connection& conn, const std::string& sort, bool desc,
                                                int64_t offset, int64_t limit) {
  if (limit < 0 || limit > kHeadRows || std::max<int64_t>(0, offset) > kHeadRows - limit) return std::nullopt;
  if (!reads_page_by_index(sort, desc)) return std::nullopt;
  std::optional<DataVersion> v = data_version_of(conn);
  if (v && app.read_cache.find<std::vector<int64_t>>(*v, order_key(sort, desc))) return std::nullopt;
  return songs_by_ids(conn, sorted_song_ids(conn, sort, desc, offset, limit));
}

Json stats_json(const LibraryStats& s) {
  Json j = Json::object();
  j["songs"] = s.songs;
  j["albums"] = s.albums;
  j["artists"] = s.artists;
  j["playlists"] = s.playlists;
  j["missing"] = s.missing;
  j["duration"] = s.duration;
  return j;
}

}  // namespace

void warm_song_order(AppState& app, db::Connection& side, const std::string& sort, bool desc) {
  compute_ahead<std::vector<int64_t>>(
      app.read_cache, side, order_key(sort, desc),
      [&](db::Connection& c) { return sorted_song_ids(c, sort, desc, 0, -1); }, ids_bytes, order_reads(sort));
}

namespace {

Json list_songs_command(commands::Call& c) {
  std::string sort = commands::arg_string(c, "sort");
  bool desc = commands::arg_bool(c, "desc");
  int64_t offset = commands::arg_i64(c, "offset");
  int64_t limit = commands::arg_i64(c, "limit");
  std::optional<std::vector<Song>> songs;
  {
    auto conn = c.app().db.lock();
    songs = page_from_head(c.app(), *conn, sort, desc, offset, limit);
  }
  if (!songs) {
    c.app().read_cache.await(order_key(sort, desc));  // start-up warming, if under way
    auto conn = c.app().db.lock();
    songs = list_songs(c.app(), *conn, sort, desc, offset, limit);
  }
  return songs_json(*songs);
}

Json list_song_ids_command(commands::Call& c) {
  std::string sort = commands::arg_string(c, "sort");
  bool desc = commands::arg_bool(c, "desc");
  std::shared_ptr<const std::vector<int64_t>> ids;
  c.app().read_cache.await(order_key(sort, desc));
  {
    auto conn = c.app().db.lock();
    ids = song_order(c.app(), *conn, sort, desc);
  }
  return Json(*ids);
}

Json get_songs_command(commands::Call& c) {
  std::vector<int64_t> ids = commands::arg_i64_list(c, "ids");
  std::vector<Song> songs;
  {
    auto conn = c.app().db.lock();
    songs = songs_by_ids(*conn, ids);
  }
  return songs_json(songs);
}

Json songs_count_command(commands::Call& c) {
  auto conn = c.app().db.lock();
  return Json(present_song_count(*conn));
}

Json library_stats_command(commands::Call& c) {
  LibraryStats stats;
  {
    auto conn = c.app().db.lock();
    stats = library_stats(*conn);
  }
  return stats_json(stats);
}

}  // namespace

void register_song_list_commands(commands::Registry& r) {
  r.add("list_songs", list_songs_command);
  r.add("list_song_ids", list_song_ids_command);
  r.add("get_songs", get_songs_command);
  r.add("songs_count", commands::remembered(songs_count_command, Reads::library_only()));
  r.add("library_stats", commands::remembered(library_stats_command, Reads::library_only()));
}

}  // namespace orvanta::library
