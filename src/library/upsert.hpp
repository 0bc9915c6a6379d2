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

// Inserts or updates the song and its links inside the caller's transaction.
// Returns (song id, added).
std::pair<int64_t, bool> upsert_song(db::Connection& conn, const std::string& path, const ScannedSong& song,
                                     std::optional<int64_t> existing_id);

}  // namespace orvanta::library
