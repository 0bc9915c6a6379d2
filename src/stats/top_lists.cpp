/*
 * Ranks the songs, people and albums of a period by plays and keeps at most ten of each. All three
 * functions walk tally.played and use each slot as an index into the view, the per-song tallies
 * and, for people, the link ranges, so these must share one slot numbering. Counting happens in
 * memory; the database is asked just for the winning songs and the winners' names, and albums need
 * no query.
 */
#include "stats/top_lists.hpp"

#include <algorithm>
#include <unordered_map>

#include "library/id_map.hpp"

namespace orvanta::stats {

namespace {

constexpr size_t kTop = 10;

struct Counted {
  int64_t id = 0;
  int64_t plays = 0;
  int32_t cover = -1;  // album slot of the greatest cover path, or -1
};

// The ten with the most plays; equal counts by id.
std::vector<Counted> first_ten(std::vector<Counted> all) {
  // The id tie-break gives equal counts a fixed order, so the list doesn't shift between calls.
  auto better = [](const Counted& a, const Counted& b) { return a.plays != b.plays ? a.plays > b.plays : a.id < b.id; };
  const size_t n = std::min(kTop, all.size());
  // Orders just the first n entries, and the rest are cut off below. With fewer than ten entries n
  // is the whole size.
  std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n), all.end(), better);
  all.resize(n);
  return all;
}

}  // namespace

std::vector<std::pair<library::Song, int64_t>> top_songs(db::Connection& conn, const LibraryView& view,
                                                         const PeriodTally& tally) {
  struct Ranked {
    int64_t id;
    SongTally t;
  };
  std::vector<Ranked> ranked;
  ranked.reserve(tally.played.size());
  for (int32_t slot : tally.played) {
    const auto i = static_cast<size_t>(slot);
    // Missing songs are dropped before ranking, so they don't use up places among the ten.
    if (!view.missing(i)) ranked.push_back({view.song_id(i), tally.per_song[i]});
  }
  auto better = [](const Ranked& a, const Ranked& b) {
    if (a.t.plays != b.t.plays) return a.t.plays > b.t.plays;
    if (a.t.last != b.t.last) return a.t.last > b.t.last;
    return a.id < b.id;
  };
  const size_t n = std::min(kTop, ranked.size());
  std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(n), ranked.end(), better);
  std::vector<int64_t> ids;
  for (size_t i = 0; i < n; ++i) ids.push_back(ranked[i].id);
  std::vector<library::Song> songs = library::songs_by_ids(conn, ids);
  std::vector<std::pair<library::Song, int64_t>> out;
  // Song and count are paired by position, so songs_by_ids must return the songs in the order of
  // ids.
  for (size_t i = 0; i < songs.size() && i < n; ++i) out.emplace_back(std::move(songs[i]), ranked[i].t.plays);
  return out;
}

std::vector<TopItem> top_people(db::Connection& conn, const SongLinks& links, bool tag_only, const char* name_sql,
                                const LibraryView& view, const PeriodTally& tally) {
  // Each person's place in `all`: by id in an array while the ids are dense, as
  // row ids are, else in a map.
  std::vector<Counted> all;
  const bool dense = library::dense_ids(links.min_person, links.max_person, links.person.size());
  // The id itself is the index, hence the extra element: a greatest id of 40 needs 41 entries. -1
  // marks a person not met yet.
  std::vector<int32_t> place_by_id(dense ? static_cast<size_t>(links.max_person + 1) : 0, -1);
  std::unordered_map<int64_t, int32_t> place_by_sparse_id;
  for (int32_t slot : tally.played) {
    const auto i = static_cast<size_t>(slot);
    const int64_t plays = tally.per_song[i].plays;
    const int32_t album = view.album[i];
    const int32_t rank = album < 0 ? -1 : view.albums()[static_cast<size_t>(album)].artwork_rank;
    // The links of slot i lie from start[i] up to, not including, start[i + 1]; equal values mean
    // the song has no linked person.
    for (uint32_t k = links.start[i]; k < links.start[i + 1]; ++k) {
      if (tag_only && !links.from_tag[k]) continue;
      const int64_t id = links.person[k];
      int32_t& place =
          dense ? place_by_id[static_cast<size_t>(id)] : place_by_sparse_id.try_emplace(id, -1).first->second;
      if (place < 0) {
        place = static_cast<int32_t>(all.size());
        all.push_back({id, 0, -1});
      }
      Counted& c = all[static_cast<size_t>(place)];
      c.plays += plays;
      // A negative rank never supplies a cover, and on equal ranks the first album met stays.
      // Ranks 3, -1 and 7 in turn leave the album ranked 7.
      if (rank >= 0 && (c.cover < 0 || rank > view.albums()[static_cast<size_t>(c.cover)].artwork_rank))
        c.cover = album;
    }
  }
  std::vector<TopItem> out;
  auto name = conn.cached(name_sql);
  for (const Counted& c : first_ten(std::move(all))) {
    TopItem item{c.id, {}, c.plays, std::nullopt};
    if (c.cover >= 0) item.artwork_path = view.albums()[static_cast<size_t>(c.cover)].artwork;
    // One cached statement serves every winner, so it is reset before each new id is bound. A
    // person without a row keeps an empty name.
    name.reset();
    name.bind_values(c.id);
    if (name.step()) item.name = name.get_text(0);
    out.push_back(std::move(item));
  }
  return out;
}

std::vector<TopItem> top_albums(const LibraryView& view, const PeriodTally& tally) {
  std::vector<int64_t> plays(view.albums().size(), 0);
  std::vector<Counted> all;
  for (int32_t slot : tally.played) {
    const int32_t album = view.album[static_cast<size_t>(slot)];
    if (album < 0) continue;
    // A count still at zero means the album isn't listed yet, which relies on each played slot
    // having at least one play.
    if (plays[static_cast<size_t>(album)] == 0) all.push_back({view.albums()[static_cast<size_t>(album)].id, 0, album});
    plays[static_cast<size_t>(album)] += tally.per_song[static_cast<size_t>(slot)].plays;
  }
  // An album's cover is its own: `cover` holds the album's slot.
  for (Counted& c : all) c.plays = plays[static_cast<size_t>(c.cover)];
  std::vector<TopItem> out;
  for (const Counted& c : first_ten(std::move(all))) {
    const AlbumEntry& a = view.albums()[static_cast<size_t>(c.cover)];
    out.push_back({a.id, a.name, c.plays, a.artwork});
  }
  return out;
}

}  // namespace orvanta::stats
