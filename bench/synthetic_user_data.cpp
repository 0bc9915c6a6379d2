// The user data of the benchmark library: 1,000,000 plays over three years and
// 201 playlists (mixtapes among them, and one of 10,000 entries).
#include "synthetic_user_data.hpp"

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orvanta::bench {

namespace {

constexpr int kPlays = 1'000'000;
constexpr int64_t kThreeYears = 3 * 31'536'000;

}  // namespace

// Needs at least five songs, because the popular fifth is used as a divisor. It opens its own
// transaction, so the caller must not have one open. The seed fixes the song picks, but play times
// count back from the current time.
void add_user_data(db::Connection& conn) {
  std::vector<int64_t> songs;
  {
    auto st = conn.prepare("SELECT id FROM songs ORDER BY id");
    while (st.step()) songs.push_back(st.get_i64(0));
  }
  std::mt19937_64 rng(7);
  // Plays lean toward a popular fifth of the library, in time order as they are recorded.
  const int64_t now = db::now_seconds();
  std::vector<int64_t> times(kPlays);
  for (int64_t& t : times) t = now - static_cast<int64_t>(rng() % kThreeYears);
  std::sort(times.begin(), times.end());
  conn.exec("BEGIN");
  {
    auto ins = conn.prepare("INSERT INTO play_history (song_id, played_at) VALUES (?1, ?2)");
    for (int64_t t : times) {
      // One play in five draws from all songs, the rest from the lowest fifth of the list. With
      // 100,000 songs, the first 20,000 thus get about 84% of the plays.
      size_t pick = rng() % 5 == 0 ? rng() % songs.size() : rng() % (songs.size() / 5);
      ins.reset();
      ins.bind_values(songs[pick], t).exec();
    }
  }
  // Replaces the counts set when the library was built, so they agree with the history; unplayed
  // songs get 0 and NULL.
  conn.exec(
      "UPDATE songs SET play_count = (SELECT COUNT(*) FROM play_history h WHERE h.song_id = songs.id),"
      " last_played = (SELECT MAX(played_at) FROM play_history h WHERE h.song_id = songs.id)");
  {
    auto pl = conn.prepare("INSERT INTO playlists (name, kind, meta, created_at) VALUES (?1, ?2, ?3, ?4)");
    auto entry =
        conn.prepare("INSERT INTO playlist_songs (playlist_id, song_id, position, side) VALUES (?1, ?2, ?3, ?4)");
    for (int p = 0; p <= 200; ++p) {
      const bool long_one = p == 200;
      // List 200 is also divisible by 4, so the long list has to be excluded explicitly.
      const bool mixtape = !long_one && p % 4 == 0;
      pl.reset();
      pl.bind_values(long_one ? std::string("Long list") : "List " + std::to_string(p), mixtape ? "mixtape" : "normal",
                     mixtape ? std::optional<std::string>(R"({"tape":90})") : std::nullopt, now)
          .exec();
      // Read before the entries go in, as their inserts would change the last row id.
      int64_t id = conn.last_insert_rowid();
      const int n = long_one ? 10000 : 500;
      for (int i = 0; i < n; ++i) {
        entry.reset();
        // In a mixtape, positions 0 to 249 go on side A and 250 to 499 on side B.
        entry.bind_values(id, songs[rng() % songs.size()], int64_t{i}, mixtape && i >= n / 2 ? "B" : "A").exec();
      }
    }
  }
  conn.exec("COMMIT");
}

}  // namespace orvanta::bench
