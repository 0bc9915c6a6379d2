// Artists, albums and composers: a list and a detail view for each.
#include <algorithm>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/current_version.hpp"
#include "lib/kept_answers.hpp"
#include "lib/read_cache.hpp"
#include "lib/remembered.hpp"
#include "lib/settings.hpp"
#include "library/library_commands.hpp"
#include "library/album_list.hpp"
#include "library/link_totals.hpp"
#include "library/records.hpp"
#include "library/sort_values.hpp"
#include "library/warm_reads.hpp"

namespace orvanta::library {

namespace {

Json summaries_json(const std::vector<ArtistSummary>& list) {
  Json a = Json::array();
  for (const auto& s : list) a.push_back(artist_summary_json(s));
  return a;
}

Json albums_json(const std::vector<Album>& list) {
  Json a = Json::array();
  for (const auto& al : list) a.push_back(album_json(al));
  return a;
}

Json detail_json(const ArtistSummary& summary, const std::vector<Album>& albums, const std::vector<Song>& songs) {
  Json j = json_object(3);
  j["artist"] = artist_summary_json(summary);
  j["albums"] = albums_json(albums);
  j["songs"] = songs_json(songs);
  return j;
}

// The links of one artist only (?1): the same rows as the full link union
// restricted to that artist, without building the union for every artist.
const char* const kOneArtistLinks =
    "WITH links AS (\n"
    "        SELECT artist_id, song_id FROM song_artists WHERE artist_id = ?1\n"
    "        UNION SELECT al.artist_id, s.id FROM songs s JOIN albums al ON al.id = s.album_id\n"
    "        WHERE al.artist_id = ?1)";

std::optional<ArtistSummary> artist_summary(db::Connection& conn, int64_t id) {
  if (auto kept = kept_artist_summaries(conn, std::vector<int64_t>{id}))
    return kept->empty() ? std::nullopt : std::optional<ArtistSummary>(std::move(kept->front()));
  std::string sql = kOneArtistLinks;
  sql.append(" ").append(ARTIST_SELECT_SQL).append(" WHERE ar.id = ?1 GROUP BY ar.id");
  auto st = conn.prepare(sql);
  st.bind_values(id);
  if (!st.step()) return std::nullopt;
  return map_artist_row(st);
}

// The albums of one artist (?1): those it is album artist of and those of its
// credited songs (albums without a present song left out), album artist's own
// first, then newest first and by name.
const char* const kArtistAlbumIds =
    "SELECT id FROM albums WHERE artist_id = ?1 UNION\n"
    "             SELECT s2.album_id FROM songs s2 JOIN song_artists sa ON sa.song_id = s2.id\n"
    "             WHERE sa.artist_id = ?1";
// `IS` rather than `=`: an album without album artist would otherwise sort as
// NULL, after the albums of other album artists.
const char* const kArtistAlbumOrder = "ORDER BY (al.artist_id IS ?1) DESC, al.year DESC, al.name COLLATE NOCASE";

// Each album's count and length read from the index of present songs by album
// (one range per album) instead of from every song row of every album; ties in
// album id order, as the grouped query gives them. Through the plain grouped
// query where that index is not there.
std::vector<Album> artist_albums(db::Connection& conn, int64_t id) {
  std::string sql =
      "SELECT al.id, al.name, COALESCE(al.display_artist, 'Unknown Artist'), al.artist_id, al.year,\n"
      "    al.artwork_path, t.songs, t.duration FROM (\n"
      "        SELECT album_id, COUNT(*) AS songs, SUM(duration) AS duration\n"
      "        FROM songs INDEXED BY songs_album_totals WHERE missing = 0 AND album_id IN (";
  sql.append(kArtistAlbumIds).append(")\n        GROUP BY album_id) t JOIN albums al ON al.id = t.album_id\n    ");
  sql.append(kArtistAlbumOrder).append(", al.id");
  std::optional<db::Statement> st;
  try {
    st.emplace(conn.prepare(sql));
  } catch (const AppError&) {
    std::string clause = "WHERE al.id IN (";
    clause.append(kArtistAlbumIds).append(")\n         GROUP BY al.id ").append(kArtistAlbumOrder);
    return query_albums(conn, clause, {id});
  }
  st->bind_values(id);
  std::vector<Album> albums;
  while (st->step()) albums.push_back(map_album_row(*st));
  return albums;
}

// Name order without regard to ASCII case, as the database's NOCASE orders.
void sort_by_name(std::vector<ArtistSummary>& list) {
  std::stable_sort(list.begin(), list.end(),
                   [](const ArtistSummary& a, const ArtistSummary& b) { return compare_nocase(a.name, b.name) < 0; });
}

std::string album_list_key(const std::string& sort) { return "albums:" + sort; }

// The album grid is kept as the text of its answer: 10,000 records written
// once, not built as a tree of values and written out again at every ask.
std::string album_list_text(db::Connection& conn, const std::string& sort) {
  JsonWriter w;
  write_albums_json(w, list_albums(conn, sort));
  return w.take();
}

size_t text_bytes(const std::string& text) { return sizeof(std::string) + text.capacity(); }

}  // namespace

void warm_album_list(AppState& app, db::Connection& side, const std::string& sort) {
  const std::string key = album_list_key(sort);
  compute_ahead<std::string>(
      app.read_cache, side, key,
      [&](db::Connection& cn) {
        if (auto kept = kept_answer(cn, key, Reads::library_only())) return std::move(*kept);
        return album_list_text(cn, sort);
      },
      text_bytes, Reads::library_only());
}

void keep_album_list_for_next_start(AppState& app, db::Connection& conn) {
  const std::string key = album_list_key("name");
  std::optional<DataVersion> v = data_version_of(conn);
  if (!v || v->whole != -1 || has_kept_answer(conn, key, Reads::library_only())) return;
  std::shared_ptr<const std::string> text = app.read_cache.find<std::string>(*v, key);
  if (!text) text = std::make_shared<const std::string>(album_list_text(conn, "name"));
  keep_answer(conn, key, *v, Reads::library_only(), *text);
}

void register_browse_commands(commands::Registry& r) {
  r.add("artists", commands::remembered([](commands::Call& c) -> Json {
    std::vector<ArtistSummary> list;
    {
      auto conn = c.app().db.lock();
      list = artist_summaries(*conn, std::nullopt);
    }
    sort_by_name(list);
    return summaries_json(list);
  }, Reads::library_only()));

  r.add("artist", commands::remembered([](commands::Call& c) -> Json {
    int64_t id = commands::arg_i64(c, "id");
    std::optional<ArtistSummary> summary;
    std::vector<Album> albums;
    std::vector<Song> songs;
    {
      auto conn = c.app().db.lock();
      summary = artist_summary(*conn, id);
      if (!summary) throw AppError::msg("Artist not found");
      albums = artist_albums(*conn, id);
      // Credited songs and the songs of its albums, gathered through the indexes.
      songs = query_songs(*conn,
                          "WHERE +s.missing = 0 AND s.id IN (SELECT song_id FROM song_artists WHERE artist_id = ?1\n"
                          "             UNION SELECT s3.id FROM songs s3 JOIN albums a3 ON a3.id = s3.album_id\n"
                          "             WHERE a3.artist_id = ?1)\n"
                          "         ORDER BY s.play_count DESC, al.year DESC, s.title COLLATE NOCASE",
                          {id});
    }
    return detail_json(*summary, albums, songs);
  }));

  // Kept as its text by the body itself, not a second time as a remembered answer.
  r.add("albums", [](commands::Call& c) -> commands::Answer {
    std::string sort = commands::arg_string(c, "sort");
    const std::string key = album_list_key(sort);
    c.app().read_cache.await(key);  // start-up warming, if under way
    std::shared_ptr<const std::string> text;
    if (std::optional<DataVersion> v = current_version(c.app())) text = c.app().read_cache.find<std::string>(*v, key);
    if (!text) {
      auto conn = c.app().db.lock();
      text = cached_read<std::string>(
          c.app().read_cache, *conn, key, [&](db::Connection& cn) { return album_list_text(cn, sort); }, text_bytes,
          Reads::library_only());
    }
    return commands::Answer::text(std::move(text));
  });

  r.add("album", commands::remembered([](commands::Call& c) -> Json {
    int64_t id = commands::arg_i64(c, "id");
    std::vector<Album> found;
    std::vector<Song> songs;
    {
      auto conn = c.app().db.lock();
      found = query_albums(*conn, "WHERE al.id = ?1 GROUP BY al.id", {id});
      if (found.empty()) throw AppError::msg("Album not found");
      songs = query_songs(*conn,
                          "WHERE s.album_id = ?1 AND +s.missing = 0\n"
                          "         ORDER BY COALESCE(s.disc_number, 1), COALESCE(s.track_number, 9999), s.title COLLATE NOCASE",
                          {id});
    }
    Json j = json_object(2);
    j["album"] = album_json(found.front());
    j["songs"] = songs_json(songs);
    return j;
  }));

  r.add("composers", commands::remembered([](commands::Call& c) -> Json {
    bool fallback = read_composer_fallback(c.app());
    std::vector<ArtistSummary> list;
    {
      auto conn = c.app().db.lock();
      list = composer_summaries(*conn, fallback);
    }
    sort_by_name(list);
    return summaries_json(list);
  }, Reads::library_only()));

  r.add("composer", commands::remembered([](commands::Call& c) -> Json {
    int64_t id = commands::arg_i64(c, "id");
    bool fallback = read_composer_fallback(c.app());
    std::vector<ArtistSummary> found;
    std::vector<Album> albums;
    std::vector<Song> songs;
    {
      auto conn = c.app().db.lock();
      found = query_composers(*conn, fallback, "WHERE c.id = ?1 GROUP BY c.id", {id});
      if (found.empty()) throw AppError::msg("Music director not found");
      std::string selection = "SELECT song_id FROM song_composers WHERE composer_id = ?1";
      if (!fallback) selection += " AND source = 'tag'";
      albums = query_albums(*conn,
                            "WHERE s.id IN (" + selection + ") GROUP BY al.id ORDER BY al.year DESC, al.name COLLATE NOCASE",
                            {id});
      songs = query_songs(*conn,
                          "WHERE +s.missing = 0 AND s.id IN (" + selection +
                              ") ORDER BY s.play_count DESC, al.year DESC, s.title COLLATE NOCASE",
                          {id});
    }
    return detail_json(found.front(), albums, songs);
  }));
}

}  // namespace orvanta::library
