#pragma once
// The records in which the library reaches the page (Song, Album, ArtistSummary,
// ExportEntry) and the shared queries that build them.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "lib/data_versions.hpp"
#include "lib/db.hpp"
#include "lib/json.hpp"
#include "lib/json_text.hpp"

namespace orvanta {
struct AppState;
}

namespace orvanta::library {

struct Song {
  int64_t id = 0;
  std::string path;
  std::string title;
  std::string artist;
  std::optional<std::string> album_artist;
  std::optional<int64_t> album_id;
  std::optional<std::string> album;
  std::optional<std::string> genre;
  std::optional<int64_t> year;
  std::optional<int64_t> track_number;
  std::optional<int64_t> disc_number;
  double duration = 0;
  std::optional<std::string> artwork_path;
  bool favorite = false;
  int64_t play_count = 0;
  int64_t date_added = 0;
  bool missing = false;
  int64_t rating = 0;
  std::optional<std::string> composer;
  std::optional<double> loudness;
  std::optional<double> peak;
  std::optional<double> album_loudness;
};

// The 22 keys in order, id to albumLoudness; non-finite floats as null.
Json song_json(const Song& s);
Json songs_json(const std::vector<Song>& songs);
// The same records written straight as text, byte for byte as dump_json writes
// song_json's: for lists too long to build as a tree first.
void write_song_json(JsonWriter& w, const Song& s);
void write_songs_json(JsonWriter& w, const std::vector<Song>& songs);

struct Album {
  int64_t id = 0;
  std::string name;
  std::string artist;
  std::optional<int64_t> artist_id;
  std::optional<int64_t> year;
  std::optional<std::string> artwork_path;
  int64_t song_count = 0;
  double duration = 0;
};
Json album_json(const Album& a);
// The same records written straight as text, byte for byte as dump_json writes
// album_json's.
void write_album_json(JsonWriter& w, const Album& a);
void write_albums_json(JsonWriter& w, const std::vector<Album>& albums);

struct ArtistSummary {
  int64_t id = 0;
  std::string name;
  int64_t song_count = 0;
  int64_t album_count = 0;
  std::optional<std::string> artwork_path;
};
Json artist_summary_json(const ArtistSummary& a);

struct ExportEntry {
  std::string path;
  std::string title;
  std::string artist;
  double duration = 0;
};

// The select texts to which each query appends its own clause. Clauses may name
// s (songs), al (albums) and g (genres); artist clauses also ar and l. Joins on
// present songs test `+s.missing = 0`: the unary plus keeps the planner off the
// songs_missing index, which matches nearly every row.
extern const char* const SONG_SELECT_SQL;
// The 22 song columns with the album average left NULL (fill_album_loudness
// fills it: a correlated subquery per row is evaluated for every row before
// ORDER BY and LIMIT), and the joins they name.
extern const char* const SONG_COLUMNS_SQL;
extern const char* const SONG_JOINS_SQL;
extern const char* const ALBUM_SELECT_SQL;
extern const char* const ARTIST_LINKS_SQL;
extern const char* const ARTIST_SELECT_SQL;

// Sets album_loudness of every song with an album from one grouped query: the
// average loudness of the album's measured songs, missing songs included.
// From `walk_all_from` distinct albums on, every album's average is read in one
// walk of the index instead of one look-up per album.
void fill_album_loudness(db::Connection& conn, std::vector<Song>& songs, size_t walk_all_from = 2000);

// Every album's average, from one walk of the index: albums without a measured
// song are not in it. It changes only with the songs' loudness and their song
// facts (which songs there are and their albums): kAlbumLoudnessReads.
using AlbumLoudness = std::unordered_map<int64_t, double>;
AlbumLoudness album_loudness_averages(db::Connection& conn);
inline constexpr Reads kAlbumLoudnessReads{Reads::only(Aspect::loudness).bits | Reads::only(Aspect::song_facts).bits};
// Sets album_loudness of every song from averages read before.
void fill_album_loudness(std::vector<Song>& songs, const AlbumLoudness& averages);

// Row mapping: the 22 song columns starting at `first`.
Song map_song_row(const db::Statement& st, int first);
Album map_album_row(const db::Statement& st);
ArtistSummary map_artist_row(const db::Statement& st);

// The caller holds the connection's lock. `clause` is one of the program's own
// fixed texts; values go in `params` as ?1, ?2, ...
std::vector<Song> query_songs(db::Connection& conn, const std::string& clause, const std::vector<db::Value>& params);
std::vector<Album> query_albums(db::Connection& conn, const std::string& clause, const std::vector<db::Value>& params);
std::vector<ArtistSummary> query_artists(db::Connection& conn, const std::string& clause,
                                         const std::vector<db::Value>& params);
std::vector<ArtistSummary> query_composers(db::Connection& conn, bool fallback, const std::string& clause,
                                           const std::vector<db::Value>& params);

// The database layer's text for a single-row read that found no row.
[[noreturn]] void throw_no_rows();

// Songs in the order of `ids` (repeats repeated, unknown ids skipped, missing songs included).
std::vector<Song> songs_by_ids(db::Connection& conn, const std::vector<int64_t>& ids);

// These two take the db lock themselves: call them with it free.
std::vector<std::pair<int64_t, std::string>> song_paths_by_ids(AppState& state, const std::vector<int64_t>& ids);
std::vector<ExportEntry> export_entries_by_ids(AppState& state, const std::vector<int64_t>& ids);

}  // namespace orvanta::library
