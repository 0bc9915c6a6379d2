#include "library/maintenance_queries.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "library/sort_values.hpp"

namespace orvanta::library {

namespace {

// The database's own key: blanks trimmed (spaces only) and ASCII letters lowered,
// as SQLite's trim() and lower() do.
std::string sql_trim_lower(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  std::string out(text.substr(b, e - b));
  for (char& ch : out)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
  return out;
}

// The eight bytes with ASCII capitals lowered, all at once; bytes of 0x80 and
// up stay as they are, as SQLite's lower() leaves them.
uint64_t lower8(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  const uint64_t low = w & ~kHigh;                         // each byte's low seven bits
  const uint64_t from_a = low + (0x80 - 'A') * kOnes;      // top bit set where low >= 'A'
  const uint64_t past_z = low + (0x80 - 'Z' - 1) * kOnes;  // top bit set where low > 'Z'
  const uint64_t upper = from_a & ~past_z & ~w & kHigh;
  return w | (upper >> 2);  // 0x80 >> 2 is the case bit 0x20
}

uint64_t mix(uint64_t h) {
  h *= 0x9e3779b97f4a7c15ull;
  return h ^ (h >> 29);
}

// A hash of the key as sql_trim_lower would give it, without building the
// text: eight bytes at a time, then the length, so that keys of two parts
// cannot run into each other.
uint64_t hash_trim_lower(std::string_view text, uint64_t h) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  const char* p = text.data() + b;
  size_t n = e - b;
  const uint64_t length = n;
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    h = mix(h ^ lower8(w));
  }
  if (n > 0) {
    uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = mix(h ^ lower8(w));
  }
  return mix(h ^ length);
}

std::string_view column_view(const db::Statement& st, int col) {
  const unsigned char* p = sqlite3_column_text(st.raw(), col);
  return p ? std::string_view(reinterpret_cast<const char*>(p),
                              static_cast<size_t>(sqlite3_column_bytes(st.raw(), col)))
           : std::string_view();
}

// Scratch space kept per thread between calls: on a library of 100,000 songs
// these are megabytes, and fresh memory costs a page fault per page on every
// call. Cleared, not freed.
struct HashScratch {
  std::vector<std::pair<uint64_t, int64_t>> hashed;  // (key hash, id)
  std::vector<std::pair<uint64_t, int64_t>> dealt;
  std::vector<uint32_t> bucket_start, next;
};

}  // namespace

// Every present song that shares its trimmed, lower-cased title and artist and
// its rounded length with another present song, ordered by those keys, the exact
// length and the path. One pass counts hashes of the keys; only songs whose hash
// repeats are then read whole and keyed exactly (so a hash collision cannot pair
// two songs). Their records, in the same order, go to `records`.
std::vector<int64_t> duplicate_song_ids(db::Connection& conn, std::vector<Song>& records) {
  thread_local HashScratch scratch;
  std::vector<std::pair<uint64_t, int64_t>>& hashed = scratch.hashed;
  hashed.clear();
  // The songs that are not present, few, found through the missing index (every
  // value but 0 is above or below it): the pass over the table then leaves them
  // out by id instead of reading each row's last column.
  std::vector<int64_t> absent;
  {
    auto st = conn.prepare("SELECT id FROM songs WHERE missing > 0 OR missing < 0");
    while (st.step()) absent.push_back(st.get_i64(0));
    std::sort(absent.begin(), absent.end());
  }
  {
    auto st = conn.prepare("SELECT id, title, artist, duration FROM songs ORDER BY id");
    auto next_absent = absent.begin();
    while (st.step()) {
      const int64_t id = st.get_i64(0);
      while (next_absent != absent.end() && *next_absent < id) ++next_absent;
      if (next_absent != absent.end() && *next_absent == id) continue;
      auto seconds = static_cast<int64_t>(sqlite_round(st.get_f64(3)));
      uint64_t h = hash_trim_lower(column_view(st, 1), 0);
      h = hash_trim_lower(column_view(st, 2), h);
      h = mix(h ^ static_cast<uint64_t>(seconds));
      hashed.emplace_back(h, id);
    }
  }
  // Equal hashes side by side; every run of two or more is a candidate group.
  // The hashes are first dealt into buckets by their top bits (one counting
  // pass), so that only the few hashes sharing a bucket are sorted.
  const int bits = std::clamp(static_cast<int>(std::bit_width(hashed.size())), 1, 20);
  std::vector<uint32_t>& bucket_start = scratch.bucket_start;
  bucket_start.assign((size_t{1} << bits) + 1, 0);
  for (const auto& h : hashed) bucket_start[(h.first >> (64 - bits)) + 1] += 1;
  for (size_t b = 1; b < bucket_start.size(); ++b) bucket_start[b] += bucket_start[b - 1];
  std::vector<std::pair<uint64_t, int64_t>>& dealt = scratch.dealt;
  dealt.resize(hashed.size());
  {
    std::vector<uint32_t>& next = scratch.next;
    next.assign(bucket_start.begin(), bucket_start.end() - 1);
    for (const auto& h : hashed) dealt[next[h.first >> (64 - bits)]++] = h;
  }
  std::vector<int64_t> candidates;
  for (size_t b = 0; b + 1 < bucket_start.size(); ++b) {
    const size_t first = bucket_start[b], end = bucket_start[b + 1];
    if (end - first < 2) continue;
    std::sort(dealt.begin() + static_cast<ptrdiff_t>(first), dealt.begin() + static_cast<ptrdiff_t>(end));
    for (size_t i = first; i < end;) {
      size_t j = i + 1;
      while (j < end && dealt[j].first == dealt[i].first) ++j;
      if (j - i > 1)
        for (size_t k = i; k < j; ++k) candidates.push_back(dealt[k].second);
      i = j;
    }
  }

  // Exact keys of the candidates, with what orders them within a key: the
  // exact length and the path. Only those whose key really repeats are kept.
  struct Candidate {
    std::string title, artist;
    int64_t seconds;
    Song* song;
  };
  std::vector<Song> songs =
      query_songs(conn, "WHERE s.id IN (SELECT value FROM json_each(?1))", {db::json_id_array(candidates)});
  std::vector<Candidate> rows;
  rows.reserve(songs.size());
  for (Song& s : songs)
    rows.push_back(
        {sql_trim_lower(s.title), sql_trim_lower(s.artist), static_cast<int64_t>(sqlite_round(s.duration)), &s});
  // ORDER BY the key texts (byte order), the exact length, then the path.
  std::sort(rows.begin(), rows.end(), [](const Candidate& a, const Candidate& b) {
    if (int c = a.title.compare(b.title)) return c < 0;
    if (int c = a.artist.compare(b.artist)) return c < 0;
    if (a.song->duration != b.song->duration) return a.song->duration < b.song->duration;
    if (int c = a.song->path.compare(b.song->path)) return c < 0;
    return a.song->id < b.song->id;
  });
  // Rows of one key are now side by side (equal rounded lengths lie between
  // equal exact ones); a key met once is no duplicate.
  auto same_key = [](const Candidate& a, const Candidate& b) {
    return a.seconds == b.seconds && a.title == b.title && a.artist == b.artist;
  };
  std::vector<int64_t> ids;
  records.clear();
  for (size_t i = 0; i < rows.size();) {
    size_t j = i + 1;
    while (j < rows.size() && same_key(rows[i], rows[j])) ++j;
    if (j - i > 1)
      for (size_t x = i; x < j; ++x) {
        ids.push_back(rows[x].song->id);
        records.push_back(std::move(*rows[x].song));
      }
    i = j;
  }
  return ids;
}

// The genres with present songs, most present songs first. All songs are counted
// per genre on the genre index, then the few missing ones taken off.
std::vector<std::string> genre_names(db::Connection& conn) {
  std::unordered_map<int64_t, int64_t> counts;
  {
    auto st = conn.prepare("SELECT genre_id, COUNT(*) FROM songs WHERE genre_id IS NOT NULL GROUP BY genre_id");
    while (st.step()) counts[st.get_i64(0)] = st.get_i64(1);
  }
  {
    // Found through the missing index; grouping here keeps the planner from
    // walking the genre index instead.
    auto st = conn.prepare("SELECT genre_id FROM songs WHERE missing > 0 OR missing < 0");
    while (st.step())
      if (!st.is_null(0)) counts[st.get_i64(0)] -= 1;
  }
  struct Genre {
    std::string name;
    int64_t count;
  };
  std::vector<Genre> genres;
  auto st = conn.prepare("SELECT id, name FROM genres ORDER BY id");
  while (st.step()) {
    auto it = counts.find(st.get_i64(0));
    if (it != counts.end() && it->second > 0) genres.push_back({st.get_text(1), it->second});
  }
  std::stable_sort(genres.begin(), genres.end(), [](const Genre& a, const Genre& b) { return a.count > b.count; });
  std::vector<std::string> out;
  for (auto& g : genres) out.push_back(std::move(g.name));
  return out;
}

std::vector<Song> missing_songs(db::Connection& conn) {
  return query_songs(conn, "WHERE s.missing = 1 ORDER BY s.path", {});
}

std::vector<Song> recent_songs(db::Connection& conn, int64_t limit) {
  return query_songs(conn, "WHERE s.last_played IS NOT NULL AND +s.missing = 0 ORDER BY s.last_played DESC LIMIT ?1",
                     {limit});
}

std::optional<std::string> song_path(db::Connection& conn, int64_t song_id) {
  auto st = conn.prepare("SELECT path FROM songs WHERE id = ?1");
  st.bind_values(song_id);
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

}  // namespace orvanta::library
