/*
 * Fills a database with generated songs and then looks up the ids and names that benchmarks query.
 * The loop derives album, track and year from the song index and draws the rest from one seeded
 * generator, so adding or moving a draw changes all later songs. Rows go in through upsert_song in
 * batched transactions, after which two SQL updates fill further columns from the row ids. The
 * lookup rebuilds names with the same helpers as the loop, so both sides must keep the same
 * naming.
 */
#include "synthetic_library.hpp"

#include <random>

#include "library/upsert.hpp"

namespace orvanta::bench {

namespace {

const char* const kWords[] = {"love",   "night", "heart", "dance",  "blue", "fire",  "rain", "dream",
                              "light",  "road",  "river", "song",   "gold", "stone", "wild", "summer",
                              "winter", "ocean", "city",  "star",   "moon", "ghost", "echo", "shadow",
                              "paper",  "glass", "storm", "velvet", "neon", "silver"};
const char* const kGenres[] = {"Rock",  "Pop",   "Jazz",   "Blues",  "Classical", "Electronic", "Hip-Hop",
                               "Folk",  "Metal", "Soul",   "Reggae", "Country",   "Ambient",    "Techno",
                               "House", "Punk",  "Funk",   "Disco",  "Latin",     "World",      "Gospel",
                               "Opera", "Indie", "Grunge", "Ska"};

// Joins n words, which may repeat, with spaces and capitalizes the first. The letter arithmetic
// relies on the words in kWords starting with a lowercase ASCII letter.
std::string pick_words(std::mt19937& rng, int n) {
  std::uniform_int_distribution<int> w(0, static_cast<int>(std::size(kWords)) - 1);
  std::string s;
  for (int i = 0; i < n; ++i) {
    if (i) s += ' ';
    std::string word = kWords[w(rng)];
    if (i == 0) word[0] = static_cast<char>(word[0] - 'a' + 'A');
    s += word;
  }
  return s;
}

// Depends on the index alone, so the lookup can rebuild a name without the generator: 7 gives
// "Artist 7 dream".
std::string artist_name(int i) { return "Artist " + std::to_string(i) + " " + kWords[i % std::size(kWords)]; }
std::string composer_name(int i) { return "Composer " + std::to_string(i); }

// Returns the first column of the first row, or 0 when no row matches.
int64_t scalar(db::Connection& conn, const std::string& sql, const std::string& arg) {
  auto st = conn.prepare(sql);
  st.bind_values(arg);
  return st.step() ? st.get_i64(0) : 0;
}

}  // namespace

SyntheticLibrary describe_synthetic_library(db::Connection& conn, const SyntheticOptions& o) {
  SyntheticLibrary lib;
  lib.root = o.root;
  lib.unknown_folder = o.root + "/Various/Unknown";
  lib.common_word = "love";
  lib.rare_word = "zyzzyva";
  lib.deep_folder = o.root + "/" + artist_name(7) + "/Album 7";
  lib.busy_artist_id = scalar(conn, "SELECT id FROM artists WHERE name = ?1", artist_name(1));
  // The slash before the wildcard keeps "Album 7" from also matching "Album 70". The folder exists
  // only if album 7 belongs to artist 7, which needs more than 7 artists and more than 7 normal
  // albums; otherwise the id stays 0.
  lib.album_id = scalar(conn, "SELECT album_id FROM songs WHERE path LIKE ?1 LIMIT 1", lib.deep_folder + "/%");
  lib.unknown_album_id = scalar(conn, "SELECT id FROM albums WHERE name = ?1", "Unknown Album");
  lib.composer_id = scalar(conn, "SELECT id FROM composers WHERE name = ?1", composer_name(3));
  return lib;
}

// Needs at least one artist and one composer for the distributions, and at least two albums when
// there are normal songs, since the index is taken modulo albums - 1. With the defaults, song
// 25000 falls in album 5002 (25000 % 9999) as track 3, by artist 2002, with year 1982.
SyntheticLibrary build_synthetic_library(db::Connection& conn, const SyntheticOptions& o) {
  std::mt19937 rng(o.seed);
  std::uniform_real_distribution<double> dur(90.0, 420.0);
  std::uniform_int_distribution<int> pct(0, 99);
  std::uniform_int_distribution<int> artist_pick(0, o.artists - 1);
  std::uniform_int_distribution<int> composer_pick(0, o.composers - 1);

  const int normal_albums = o.albums - 1;
  const int normal_songs = o.songs - o.unknown_album_songs;
  db::Transaction* tx = nullptr;
  auto begin = [&] { tx = new db::Transaction(conn); };
  auto end = [&] {
    tx->commit();
    delete tx;
    tx = nullptr;
  };

  begin();
  library::ScannedSong previous;
  for (int i = 0; i < o.songs; ++i) {
    // Commits every 1000 songs. Index 0 is skipped because the first transaction is already open.
    if (i % 1000 == 0 && i) {
      end();
      begin();
    }
    library::ScannedSong s;
    std::string folder;
    std::string file;
    if (i < normal_songs) {
      int album = i % normal_albums;
      int track = i / normal_albums + 1;
      // Artists 0.. get albums round-robin; artist 1 gets a few extra credits below.
      int album_artist = album % o.artists;
      std::string aa = artist_name(album_artist);
      folder = o.root + "/" + aa + "/Album " + std::to_string(album);
      s.album = "Album " + std::to_string(album) + " " + kWords[album % std::size(kWords)];
      s.album_artist = aa;
      s.artist = pct(rng) < 20 ? aa + " feat. " + artist_name(artist_pick(rng)) : aa;
      if (pct(rng) < 2) s.artist += "; " + artist_name(1);
      s.track_number = track;
      s.disc_number = 1;
      s.year = 1960 + album % 60;
      s.artwork_path = std::nullopt;
      file = (track < 10 ? "0" : "") + std::to_string(track) + " ";
    } else {
      folder = o.root + "/Various/Unknown";
      s.album = "Unknown Album";
      s.artist = artist_name(artist_pick(rng));
      file = "u" + std::to_string(i) + " ";
    }
    s.album_folder = folder;
    s.title = pick_words(rng, 1 + pct(rng) % 3);
    // Of 100,000 songs this marks indices 123, 20123, 40123, 60123 and 80123. The repeat step
    // below can still replace such a title or carry it to the next song.
    if (i % 20000 == 123) s.title += " zyzzyva";
    if (pct(rng) < 60) {
      s.composer = composer_name(composer_pick(rng));
      if (pct(rng) < 10) s.composer = *s.composer + " / " + composer_name(composer_pick(rng));
    }
    s.genre = kGenres[i % std::size(kGenres)];
    s.duration = dur(rng);
    s.file_size = 3000000 + i;
    s.file_mtime = 1700000000 + i;
    // One song in a hundred repeats the previous title, artist and length.
    if (i > 0 && pct(rng) == 0) {
      s.title = previous.title;
      s.artist = previous.artist;
      s.duration = previous.duration;
    }
    // Stored after the repeat step, so two repeats in a row extend the same group to three songs.
    previous = s;
    // The path uses the final title, yet repeats stay separate files: album and track, or the
    // index after "u", differ for each song.
    library::upsert_song(conn, folder + "/" + file + s.title + ".mp3", s, std::nullopt);
  }
  end();

  // What the scan's clean-up and the listening history would leave behind.
  begin();
  conn.exec(
      "UPDATE albums SET display_artist = (SELECT name FROM artists WHERE id = albums.artist_id),"
      " year = (SELECT MAX(year) FROM songs WHERE album_id = albums.id),"
      " artwork_path = CASE WHEN id % 3 THEN '/cache/artwork/' || printf('%016x', id * 2654435761) || '.jpg' END");
  // Values come from the id, not the generator. Song 500 gets 77 plays, rating 2, loudness -19.0,
  // peak 0.5 and is marked missing. A CASE without ELSE gives NULL, so odd ids have no loudness or
  // peak.
  conn.exec(
      "UPDATE songs SET date_added = 1600000000 + (id * 7919) % 100000000,"
      " play_count = CASE WHEN id % 4 = 0 THEN (id * 31) % 97 ELSE 0 END,"
      " last_played = CASE WHEN id % 4 = 0 THEN 1700000000 + (id * 131) % 30000000 END,"
      " favorite = (id % 17 = 0), rating = id % 6,"
      " loudness = CASE WHEN id % 2 = 0 THEN -14.0 - (id % 90) / 10.0 END,"
      " peak = CASE WHEN id % 2 = 0 THEN 0.5 + (id % 50) / 100.0 END,"
      " missing = (id % 250 = 0)");
  end();
  return describe_synthetic_library(conn, o);
}

}  // namespace orvanta::bench
