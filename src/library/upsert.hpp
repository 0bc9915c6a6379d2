#pragma once
// The one way a song read from disk enters the library, and the name rules it uses.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/db.hpp"

namespace orvanta::library {

struct ScannedSong {
  std::string title;
  std::string artist;  // never empty
  std::string album;
  std::string album_folder;
  std::optional<std::string> album_artist;
  std::optional<std::string> composer;
  std::optional<std::string> genre;
  std::optional<int64_t> year;
  std::optional<int64_t> track_number;
  std::optional<int64_t> disc_number;
  std::optional<std::string> artwork_path;
  double duration = 0;
  int64_t file_size = 0;
  int64_t file_mtime = 0;
};

// Outer Unicode white space removed, then full Unicode lower-casing (ICU root locale).
std::string name_key(std::string_view name);

// The albums.album_key of a song: album title key, U+001F, then the album artist's
// key or "dir:" and the album folder unchanged.
std::string album_key(const ScannedSong& song);
// The full-text artist column: artist, album artist and composer joined by blanks.
std::string fts_artist_text(const ScannedSong& song);

// One artist or composer text to its distinct names; never empty ("Unknown Artist").
std::vector<std::string> split_names(const std::string& text);

// The id of the artists/genres/composers row for this name, created when absent.
int64_t get_or_create_name(db::Connection& conn, const std::string& table, const std::string& name);

// Full-text rows held back to the end of a batch. Once the full-text table has
// joined a transaction, every later statement that opens a statement journal
// makes it flush its pending terms; writing the batch's other rows first and its
// full-text rows last keeps those flushes to the full-text statements.
struct PendingFullText {
  struct Row {
    int64_t song_id;
    std::string title, artist, album, genre;
  };
  std::vector<Row> rows;
};

// Inserts or updates the song and its links inside the caller's transaction.
// Returns (song id, added). With `pending`, its full-text row is added there for
// write_full_text instead of written now.
std::pair<int64_t, bool> upsert_song(db::Connection& conn, const std::string& path, const ScannedSong& song,
                                     std::optional<int64_t> existing_id, PendingFullText* pending = nullptr);

// Writes the held-back full-text rows in their order, inside the caller's transaction.
void write_full_text(db::Connection& conn, const PendingFullText& pending);

}  // namespace orvanta::library
