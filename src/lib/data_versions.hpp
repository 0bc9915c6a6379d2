#pragma once
// Change counts of the library's data, kept by the database itself. Triggers on
// every table count each change under the aspect it touches: the listening
// columns of a song (plays, rating, favourite) and its loudness have counts of
// their own, everything else counts as a change of the library. The song facts
// are a part of the library counted apart as well, in three counts: the songs'
// own (which songs there are, their durations, presence and albums), the albums'
// (their names and covers) and the links (who is linked to each song). Together
// they are what the listening statistics read of the library; a change of a
// title, a year, a genre or a playlist leaves them. The triggers are made from
// the schema as it stands at every start, so a table or column added later is
// counted too, and no write path has to remember anything.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "lib/db.hpp"

namespace orvanta {

enum class Aspect : unsigned {
  library = 0,
  listening = 1,
  loudness = 2,
  song_facts = 3,   // of songs: id, duration, missing, album_id
  album_facts = 4,  // of albums: id, name, artwork_path
  song_links = 5,   // the rows of song_artists and song_composers
};
constexpr size_t kAspectCount = 6;

// Which aspects a read depends on. The library is among them, unless the read
// names the song facts (all three counts, or some) as all it reads of the
// library.
struct Reads {
  unsigned bits = 0b111;
  static constexpr Reads everything() { return {0b111}; }
  static constexpr Reads library_only() { return {0b001}; }
  static constexpr Reads song_facts_only() { return {0b111000}; }
  // One count of the song facts alone.
  static constexpr Reads only(Aspect a) { return {1u << static_cast<unsigned>(a)}; }
  constexpr Reads with(Aspect a) const { return {bits | 1u | (1u << static_cast<unsigned>(a))}; }
  constexpr bool has(Aspect a) const { return (bits & (1u << static_cast<unsigned>(a))) != 0; }
};

struct DataVersion {
  // Per aspect: its change count. Should the counts not cover the schema (a
  // table made after the triggers, a database opened read-only before they
  // existed), every aspect holds this connection's total of changed rows and
  // `whole` SQLite's data version: any write then moves every aspect.
  std::array<int64_t, kAspectCount> aspects{};
  int64_t whole = -1;
  bool operator==(const DataVersion&) const = default;
  // The two agree on everything a read of `reads` depends on.
  bool agrees(const DataVersion& o, Reads reads) const;
};

// Makes the count table and its triggers, or remakes the triggers when the
// schema has changed since. A database that cannot be written keeps what it has.
void install_data_versions(db::Connection& conn);

// The version of what `conn` reads now; none while a transaction is open on it
// (what it reads then may still be rolled back).
std::optional<DataVersion> data_version_of(db::Connection& conn);

// The change counts as `conn` reads them, inside a transaction as well; none
// when there are none that cover the schema as it is.
std::optional<DataVersion> read_change_counts(db::Connection& conn);

// The counts as a text ("12,3,0,7,7,7"), as kept beside a value in the library
// file, and back; a text of other counts (kept before one was added) reads as none.
std::string counts_text(const DataVersion& v);
std::optional<DataVersion> counts_from_text(const std::string& text);

}  // namespace orvanta
