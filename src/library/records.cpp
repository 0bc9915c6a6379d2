/*
 * Reads songs, albums, artists and composers from the database into plain records and turns the
 * records into JSON. The SQL constants fix a column order, the query functions append a caller's
 * clause to them, and the row mappers read the result by position, so a select and its mapper must
 * change together. Song reads take a second step that fills in album loudness once the rows are
 * known. JSON leaves either as a value tree or as text written directly, and for songs and albums
 * one shared field list feeds both forms. Most functions work on a connection the caller has
 * already locked, while the two that take the application state lock it themselves.
 */
#include "library/records.hpp"

#include <cmath>
#include <unordered_map>

#include "lib/app_error.hpp"
#include "lib/app_state.hpp"

namespace orvanta::library {

// The 22 columns stand in the order map_song_row reads them. A song's own artwork wins over its
// album's, and the left joins keep songs that have no album or genre, with NULL in those columns.
// The last column averages the album's measured songs, missing ones included.
const char* const SONG_SELECT_SQL =
    "SELECT s.id, s.path, s.title, s.artist, s.album_artist, s.album_id, al.name,\n"
    "    g.name, s.year, s.track_number, s.disc_number, s.duration,\n"
    "    COALESCE(s.artwork_path, al.artwork_path), s.favorite, s.play_count, s.date_added, s.missing,\n"
    "    s.rating, s.composer, s.loudness, s.peak,\n"
    "    (SELECT AVG(s2.loudness) FROM songs s2 WHERE s2.album_id = s.album_id AND s2.loudness IS NOT NULL)\n"
    "    FROM songs s LEFT JOIN albums al ON al.id = s.album_id LEFT JOIN genres g ON g.id = s.genre_id";

// Matches the select above column for column up to peak. The closing NULL holds the 22nd place, so
// map_song_row can read either form.
const char* const SONG_COLUMNS_SQL =
    "s.id, s.path, s.title, s.artist, s.album_artist, s.album_id, al.name,\n"
    "    g.name, s.year, s.track_number, s.disc_number, s.duration,\n"
    "    COALESCE(s.artwork_path, al.artwork_path), s.favorite, s.play_count, s.date_added, s.missing,\n"
    "    s.rating, s.composer, s.loudness, s.peak, NULL";

const char* const SONG_JOINS_SQL = "LEFT JOIN albums al ON al.id = s.album_id LEFT JOIN genres g ON g.id = s.genre_id";

// The inner join drops albums that have no present song. COUNT and SUM run over the joined songs,
// so the appended clause has to supply GROUP BY al.id to get one row per album.
const char* const ALBUM_SELECT_SQL =
    "SELECT al.id, al.name, COALESCE(al.display_artist, 'Unknown Artist'),\n"
    "    al.artist_id, al.year, al.artwork_path, COUNT(s.id), COALESCE(SUM(s.duration), 0)\n"
    "    FROM albums al JOIN songs s ON s.album_id = al.id AND +s.missing = 0";

// Links an artist to a song through a direct credit or through the album's artist. UNION removes
// duplicates, so a song reached both ways gives one link for that artist.
const char* const ARTIST_LINKS_SQL =
    "WITH links AS (\n"
    "        SELECT artist_id, song_id FROM song_artists\n"
    "        UNION SELECT al.artist_id, s.id FROM songs s JOIN albums al ON al.id = s.album_id\n"
    "        WHERE al.artist_id IS NOT NULL)";

// Works only after the links text, which defines the table it joins. The clause must group by
// artist. MAX picks the greatest artwork path as text and skips NULLs, so one album with artwork
// is enough to give the artist a picture.
const char* const ARTIST_SELECT_SQL =
    "SELECT ar.id, ar.name, COUNT(DISTINCT s.id), COUNT(DISTINCT s.album_id),\n"
    "    MAX(al.artwork_path)\n"
    "    FROM artists ar JOIN links l ON l.artist_id = ar.id\n"
    "    JOIN songs s ON s.id = l.song_id AND +s.missing = 0\n"
    "    LEFT JOIN albums al ON al.id = s.album_id";

namespace {

Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }
Json opt(const std::optional<int64_t>& v) { return v ? Json(*v) : Json(nullptr); }
// JSON has no notation for NaN or infinity, so such values become null.
Json num(double v) { return std::isfinite(v) ? Json(v) : Json(nullptr); }
// Goes through num, so a present but non-finite value becomes null just as an absent one does.
Json opt(const std::optional<double>& v) { return v ? num(*v) : Json(nullptr); }

// The statement comes back bound but not yet stepped. Callers build sql from fixed text and pass
// values through params, which keeps the values out of the SQL.
db::Statement prepared(db::Connection& conn, const std::string& sql, const std::vector<db::Value>& params) {
  db::Statement st = conn.prepare(sql);
  st.bind_all(params);
  return st;
}

}  // namespace

namespace {

// The song record's 22 keys in order, for both ways of writing it: into a tree
// of values and straight into text.
template <class Out>
void song_fields(Out& out, const Song& s) {
  // Out needs nothing but member(key, value), which TreeOut and JsonWriter both offer, so a key
  // added here reaches both forms. The size given to json_object in song_json should follow the
  // number of keys.
  out.member("id", s.id);
  out.member("path", s.path);
  out.member("title", s.title);
  out.member("artist", s.artist);
  out.member("albumArtist", s.album_artist);
  out.member("albumId", s.album_id);
  out.member("album", s.album);
  out.member("genre", s.genre);
  out.member("year", s.year);
  out.member("trackNumber", s.track_number);
  out.member("discNumber", s.disc_number);
  out.member("duration", s.duration);
  out.member("artworkPath", s.artwork_path);
  out.member("favorite", s.favorite);
  out.member("playCount", s.play_count);
  out.member("dateAdded", s.date_added);
  out.member("missing", s.missing);
  out.member("rating", s.rating);
  out.member("composer", s.composer);
  out.member("loudness", s.loudness);
  out.member("peak", s.peak);
  out.member("albumLoudness", s.album_loudness);
}

// Gives a Json tree the member call the field lists expect. It holds a reference, so the tree must
// outlive it.
struct TreeOut {
  Json& j;
  // For a plain double this non-template overload is preferred to the templates, which sends
  // durations through the finite check. Optionals take the more specialised template and end in
  // opt.
  Json value(double v) { return num(v); }
  template <class T>
  Json value(const std::optional<T>& v) {
    return opt(v);
  }
  template <class T>
  Json value(const T& v) {
    return Json(v);
  }
  template <class T>
  void member(const char* key, const T& v) {
    j[key] = value(v);
  }
};

// About the text of one record beyond its strings: keys, numbers, punctuation.
constexpr size_t kSongTextOverhead = 400;

// Counts raw string bytes. Characters that need escaping take more room in the output, so the sum
// is an estimate for reserving and not a limit.
size_t strings_size(const Song& s) {
  auto len = [](const std::optional<std::string>& v) { return v ? v->size() : 0; };
  return s.path.size() + s.title.size() + s.artist.size() + len(s.album_artist) + len(s.album) + len(s.genre) +
         len(s.artwork_path) + len(s.composer);
}

}  // namespace

Json song_json(const Song& s) {
  Json j = json_object(22);
  TreeOut out{j};
  song_fields(out, s);
  return j;
}

Json songs_json(const std::vector<Song>& songs) {
  Json a = Json::array();
  // The array is reached through its underlying container in order to reserve, which avoids moving
  // the finished records as the list grows.
  a.get_ref<Json::array_t&>().reserve(songs.size());
  for (const Song& s : songs) a.push_back(song_json(s));
  return a;
}

void write_song_json(JsonWriter& w, const Song& s) {
  w.begin_object();
  song_fields(w, s);
  w.end_object();
}

void write_songs_json(JsonWriter& w, const std::vector<Song>& songs) {
  // Starts from the text already in the writer, because other output may precede the list; the 2
  // is for the brackets. With an empty writer and three songs of 200 string bytes each, the total
  // is 2 + 3 * (200 + 400) = 1802.
  size_t bytes = w.text().size() + 2;
  for (const Song& s : songs) bytes += strings_size(s) + kSongTextOverhead;
  w.reserve(bytes);
  w.begin_array();
  for (const Song& s : songs) write_song_json(w, s);
  w.end_array();
}

namespace {

// The album record's 8 keys in order, for both the tree and the text.
template <class Out>
void album_fields(Out& out, const Album& a) {
  out.member("id", a.id);
  out.member("name", a.name);
  out.member("artist", a.artist);
  out.member("artistId", a.artist_id);
  out.member("year", a.year);
  out.member("artworkPath", a.artwork_path);
  out.member("songCount", a.song_count);
  out.member("duration", a.duration);
}

// About the text of one album record beyond its strings.
constexpr size_t kAlbumTextOverhead = 150;

}  // namespace

Json album_json(const Album& a) {
  Json j = json_object(8);
  TreeOut out{j};
  album_fields(out, a);
  return j;
}

void write_album_json(JsonWriter& w, const Album& a) {
  w.begin_object();
  album_fields(w, a);
  w.end_object();
}

void write_albums_json(JsonWriter& w, const std::vector<Album>& albums) {
  size_t bytes = w.text().size() + 2;
  for (const Album& a : albums)
    bytes += a.name.size() + a.artist.size() + (a.artwork_path ? a.artwork_path->size() : 0) + kAlbumTextOverhead;
  w.reserve(bytes);
  w.begin_array();
  for (const Album& a : albums) write_album_json(w, a);
  w.end_array();
}

Json artist_summary_json(const ArtistSummary& a) {
  Json j = json_object(5);
  j["id"] = a.id;
  j["name"] = a.name;
  j["songCount"] = a.song_count;
  j["albumCount"] = a.album_count;
  j["artworkPath"] = opt(a.artwork_path);
  return j;
}

// Reads by position, with c advancing one column per statement, so the order of these lines is the
// column order of the select. A first above 0 lets a query put columns of its own ahead of the
// song's.
Song map_song_row(const db::Statement& st, int first) {
  Song s;
  int c = first;
  s.id = st.get_i64(c++);
  s.path = st.get_text(c++);
  s.title = st.get_text(c++);
  s.artist = st.get_text(c++);
  s.album_artist = st.opt_text(c++);
  s.album_id = st.opt_i64(c++);
  s.album = st.opt_text(c++);
  s.genre = st.opt_text(c++);
  s.year = st.opt_i64(c++);
  s.track_number = st.opt_i64(c++);
  s.disc_number = st.opt_i64(c++);
  s.duration = st.get_f64(c++);
  s.artwork_path = st.opt_text(c++);
  s.favorite = st.get_i64(c++) != 0;
  s.play_count = st.get_i64(c++);
  s.date_added = st.get_i64(c++);
  s.missing = st.get_i64(c++) != 0;
  s.rating = st.get_i64(c++);
  s.composer = st.opt_text(c++);
  s.loudness = st.opt_f64(c++);
  s.peak = st.opt_f64(c++);
  // NULL when the row comes from SONG_COLUMNS_SQL; fill_album_loudness sets it afterwards.
  s.album_loudness = st.opt_f64(c++);
  return s;
}

// Positions follow ALBUM_SELECT_SQL, starting at column 0.
Album map_album_row(const db::Statement& st) {
  Album a;
  a.id = st.get_i64(0);
  a.name = st.get_text(1);
  a.artist = st.get_text(2);
  a.artist_id = st.opt_i64(3);
  a.year = st.opt_i64(4);
  a.artwork_path = st.opt_text(5);
  a.song_count = st.get_i64(6);
  a.duration = st.get_f64(7);
  return a;
}

// Serves artists and composers alike: both queries select id, name, song count, album count and
// artwork in this order.
ArtistSummary map_artist_row(const db::Statement& st) {
  ArtistSummary a;
  a.id = st.get_i64(0);
  a.name = st.get_text(1);
  a.song_count = st.get_i64(2);
  a.album_count = st.get_i64(3);
  a.artwork_path = st.opt_text(4);
  return a;
}

AlbumLoudness album_loudness_averages(db::Connection& conn) {
  AlbumLoudness out;
  auto st = conn.prepare("SELECT album_id, AVG(loudness) FROM songs WHERE loudness IS NOT NULL GROUP BY album_id");
  // Songs without an album form a group of their own under a NULL key, which is skipped. The
  // average itself cannot be NULL, since unmeasured songs are filtered out before grouping.
  while (st.step())
    if (!st.is_null(0)) out.emplace(st.get_i64(0), st.get_f64(1));
  return out;
}

void fill_album_loudness(std::vector<Song>& songs, const AlbumLoudness& averages) {
  for (Song& s : songs) {
    auto it = s.album_id ? averages.find(*s.album_id) : averages.end();
    // Overwrites whatever was there: a song without an album, or whose album has no average, ends
    // with no value.
    s.album_loudness = it == averages.end() ? std::nullopt : std::optional<double>(it->second);
  }
}

void fill_album_loudness(db::Connection& conn, std::vector<Song>& songs, size_t walk_all_from) {
  std::vector<int64_t> album_ids;
  // Doubles as the set of albums already seen. Entries start empty, and an album with no measured
  // song stays that way because the query returns no row for it.
  std::unordered_map<int64_t, std::optional<double>> averages;
  for (const Song& s : songs) {
    // emplace reports true only on first sight of an album, so songs on albums 7, 7 and 9 give the
    // ids 7 and 9.
    if (s.album_id && averages.emplace(*s.album_id, std::nullopt).second) album_ids.push_back(*s.album_id);
  }
  // With no albums there is nothing to look up, and the songs are left as they came.
  if (album_ids.empty()) return;
  if (album_ids.size() >= walk_all_from) {
    // Many albums (a long playlist): one walk of the whole index costs less than
    // looking each album up, and sums each album's values in the same order.
    fill_album_loudness(songs, album_loudness_averages(conn));
    return;
  }
  auto st = conn.prepare(
      "SELECT album_id, AVG(loudness) FROM songs\n"
      "    WHERE album_id IN (SELECT value FROM json_each(?1)) AND loudness IS NOT NULL GROUP BY album_id");
  st.bind_values(db::json_id_array(album_ids));
  while (st.step()) averages[st.get_i64(0)] = st.opt_f64(1);
  // The lookup with [] adds no entry here, since the first loop entered the album of each song
  // that has one.
  for (Song& s : songs) s.album_loudness = s.album_id ? averages[*s.album_id] : std::nullopt;
}

// The clause lands after the joins, so it may open with a further JOIN or with WHERE.
std::vector<Song> query_songs(db::Connection& conn, const std::string& clause, const std::vector<db::Value>& params) {
  std::string sql = "SELECT ";
  sql.append(SONG_COLUMNS_SQL).append("\n    FROM songs s ").append(SONG_JOINS_SQL).append(" ").append(clause);
  auto st = prepared(conn, sql, params);
  std::vector<Song> songs;
  while (st.step()) songs.push_back(map_song_row(st, 0));
  // Runs after all rows are read, so averages are fetched just for albums of songs that passed the
  // clause and its LIMIT.
  fill_album_loudness(conn, songs);
  return songs;
}

// A clause without GROUP BY would fold the matching albums into a single row, and would still give
// one row when nothing matches.
std::vector<Album> query_albums(db::Connection& conn, const std::string& clause, const std::vector<db::Value>& params) {
  std::string sql = ALBUM_SELECT_SQL;
  sql.append(" ").append(clause);
  auto st = prepared(conn, sql, params);
  std::vector<Album> albums;
  while (st.step()) albums.push_back(map_album_row(st));
  return albums;
}

std::vector<ArtistSummary> query_artists(db::Connection& conn, const std::string& clause,
                                         const std::vector<db::Value>& params) {
  // The WITH text has to come first, as SQL requires it ahead of the SELECT that uses it.
  std::string sql = ARTIST_LINKS_SQL;
  sql.append(" ").append(ARTIST_SELECT_SQL).append(" ").append(clause);
  auto st = prepared(conn, sql, params);
  std::vector<ArtistSummary> out;
  while (st.step()) out.push_back(map_artist_row(st));
  return out;
}

// With fallback, any composer link counts; without it, only links whose source is 'tag' do. That
// test sits in the join, so a composer with no such link drops out of the result. Clauses may name
// c, sc, s and al.
std::vector<ArtistSummary> query_composers(db::Connection& conn, bool fallback, const std::string& clause,
                                           const std::vector<db::Value>& params) {
  std::string sql = std::string(
                        "SELECT c.id, c.name, COUNT(DISTINCT s.id), COUNT(DISTINCT s.album_id), MAX(al.artwork_path)\n"
                        "         FROM composers c JOIN song_composers sc ON ") +
                    (fallback ? "sc.composer_id = c.id" : "sc.composer_id = c.id AND sc.source = 'tag'") +
                    "\n         JOIN songs s ON s.id = sc.song_id AND +s.missing = 0\n"
                    "         LEFT JOIN albums al ON al.id = s.album_id " +
                    clause;
  auto st = prepared(conn, sql, params);
  std::vector<ArtistSummary> out;
  while (st.step()) out.push_back(map_artist_row(st));
  return out;
}

// The IN query gives each known id once and in no promised order, so the rows are then laid out
// again along ids. For ids 5, 3, 5, 99 with 99 unknown, the rows are 3 and 5, the counts are 1 and
// 2, and the result is 5, 3, 5.
std::vector<Song> songs_by_ids(db::Connection& conn, const std::vector<int64_t>& ids) {
  std::vector<Song> rows =
      query_songs(conn, "WHERE s.id IN (SELECT value FROM json_each(?1))", {db::json_id_array(ids)});
  // Each row with the number of times it is asked for: the last time it moves.
  std::unordered_map<int64_t, std::pair<size_t, size_t>> by_id;
  by_id.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) by_id.emplace(rows[i].id, std::make_pair(i, size_t{0}));
  for (int64_t id : ids) {
    auto it = by_id.find(id);
    if (it != by_id.end()) ++it->second.second;
  }
  std::vector<Song> out;
  out.reserve(ids.size());
  for (int64_t id : ids) {
    auto it = by_id.find(id);
    if (it == by_id.end()) continue;
    Song& row = rows[it->second.first];
    // The count falls with each use, and the row is moved only when it reaches zero. In the
    // example the first 5 is copied and the second moved; moving it earlier could leave the repeat
    // without its texts.
    if (--it->second.second == 0)
      out.push_back(std::move(row));
    else
      out.push_back(row);
  }
  return out;
}

// Unlike songs_by_ids, the result is sorted by path and holds a repeated id once. Unknown ids are
// absent.
std::vector<std::pair<int64_t, std::string>> song_paths_by_ids(AppState& state, const std::vector<int64_t>& ids) {
  std::string list = db::json_id_array(ids);
  // Declared before the statement, so the statement is destroyed first and the lock is held for as
  // long as it exists.
  auto conn = state.db.lock();
  auto st = conn->prepare("SELECT id, path FROM songs WHERE id IN (SELECT value FROM json_each(?1)) ORDER BY path");
  st.bind_values(list);
  std::vector<std::pair<int64_t, std::string>> out;
  while (st.step()) out.emplace_back(st.get_i64(0), st.get_text(1));
  return out;
}

std::vector<ExportEntry> export_entries_by_ids(AppState& state, const std::vector<int64_t>& ids) {
  std::vector<Song> songs;
  {
    // The inner block releases the lock as soon as the songs are read; building the entries needs
    // no database.
    auto conn = state.db.lock();
    songs = songs_by_ids(*conn, ids);
  }
  std::vector<ExportEntry> out;
  out.reserve(songs.size());
  // The songs are discarded afterwards, so their strings can be moved out. The braces follow the
  // field order of ExportEntry.
  for (Song& s : songs) out.push_back({std::move(s.path), std::move(s.title), std::move(s.artist), s.duration});
  return out;
}

void throw_no_rows() { throw AppError::sql("Query returned no rows"); }

}  // namespace orvanta::library
