#include "library/listening_writes.hpp"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/data_versions.hpp"
#include "library/listening_text.hpp"
#include "library/playlists.hpp"

namespace orvanta::library {

namespace {

std::optional<Listening> listening_of(db::Connection& conn, int64_t song_id) {
  // Read as the song record reads them (records.cpp).
  auto st = conn.prepare("SELECT favorite, play_count, rating FROM songs WHERE id = ?1");
  st.bind_values(song_id);
  if (!st.step()) return std::nullopt;
  return Listening{st.get_i64(0) != 0, st.get_i64(1), st.get_i64(2)};
}

// Whether `after` differs from `before` in the listening count alone.
bool only_listening_moved(const DataVersion& before, const DataVersion& after) {
  for (size_t a = 0; a < kAspectCount; ++a)
    if (a != static_cast<size_t>(Aspect::listening) && before.aspects[a] != after.aspects[a]) return false;
  return before.whole == after.whole;
}

}  // namespace

void write_song_listening(AppState& app, int64_t song_id, const std::function<void(db::Connection&)>& write) {
  std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> kept;
  std::optional<DataVersion> before, after;
  std::optional<Listening> now;
  {
    auto conn = app.db.lock();
    // Holding the write lock from the start: the counts read here are those of
    // the newest data, and no other write lands until this one commits. The
    // texts kept at them are taken now, before a reader of the version after
    // the write can make the cache let them go.
    db::WriteTransaction tx(*conn);
    before = read_change_counts(*conn);
    if (before) kept = app.read_cache.find_all<std::string>(*before, kPlaylistTextKeyPrefix);
    write(*conn);
    if (!kept.empty()) {
      after = read_change_counts(*conn);
      now = listening_of(*conn, song_id);
    }
    tx.commit();
  }
  if (after && now && *after != *before && only_listening_moved(*before, *after)) {
    // Mended outside the database lock, into new texts: readers of the old
    // ones keep them.
    for (auto& [key, text] : kept) {
      if (auto mended = with_listening(std::move(text), song_id, *now))
        app.read_cache.keep<std::string>(*after, key, mended, playlist_text_bytes(*mended));
    }
  }
  warm_long_lists_again(app);
}

}  // namespace orvanta::library
