#pragma once
// A synthetic library for the benchmarks, written through upsert_song: many
// albums and artists, one large "Unknown Album", composers, genres, plays,
// loudness values and a sprinkling of duplicates.
#include <cstdint>
#include <string>
#include <vector>

#include "lib/db.hpp"

namespace orvanta::bench {

struct SyntheticOptions {
  int songs = 100000;
  int albums = 10000;  // the "Unknown Album" included
  int artists = 3000;
  int unknown_album_songs = 5000;
  int composers = 600;
  int genres = 25;
  uint32_t seed = 42;
  std::string root = "/Music";
};

struct SyntheticLibrary {
  std::string root;
  std::string deep_folder;     // an album folder two levels below the root
  std::string unknown_folder;  // the folder of the "Unknown Album"
  int64_t busy_artist_id = 0;  // an artist with many songs
  int64_t album_id = 0;        // an ordinary album
  int64_t unknown_album_id = 0;
  int64_t composer_id = 0;
  std::string common_word;  // in many titles
  std::string rare_word;    // in a handful of titles
};

// Fills an empty, migrated library; the caller holds the connection.
SyntheticLibrary build_synthetic_library(db::Connection& conn, const SyntheticOptions& options = {});

// Reads the same facts back from a library built earlier with the same options.
SyntheticLibrary describe_synthetic_library(db::Connection& conn, const SyntheticOptions& options = {});

}  // namespace orvanta::bench
