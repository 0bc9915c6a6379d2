#pragma once
// The most played artists, composers and albums of a period, from the plays
// counted per song slot.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/db.hpp"
#include "stats/listening_stats.hpp"
#include "stats/song_table.hpp"

namespace orvanta::stats {

struct AlbumInfo {
  std::string name;
  std::optional<std::string> artwork;
};
using Albums = std::unordered_map<int64_t, AlbumInfo>;

struct SongTally {
  int64_t plays = 0;
  int64_t last = 0;
};

// Every album, or only those of the table's songs with `few`.
Albums read_albums(db::Connection& conn, const SongTable& songs, bool few);

// The ten items with the most plays; equal counts by id.
std::vector<TopItem> top_ten(std::unordered_map<int64_t, TopItem>& items);

// Plays per linked person (artist or composer) from (song, person) link rows;
// the cover is the greatest album cover path of the person's played songs. With
// `few`, only the links of those songs are read, through the index that starts
// with the song. `name_sql` reads a person's name by id.
std::vector<TopItem> top_people(db::Connection& conn, const std::string& links_sql, const char* name_sql,
                                const std::vector<SongTally>& per_song, const SongTable& songs, const Albums& albums,
                                const std::optional<std::vector<int64_t>>& few);

// Plays per album of the played songs.
std::vector<TopItem> top_albums(const std::vector<SongTally>& per_song, const SongTable& songs, const Albums& albums);

}  // namespace orvanta::stats
