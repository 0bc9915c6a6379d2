#pragma once
// Tag clean-up over library songs: proposing changes and writing the picked ones.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/json.hpp"
#include "tags/tag_edits.hpp"

namespace orvanta {
struct AppState;
}

namespace orvanta::tags {

struct Change {
  int64_t song_id = 0;
  std::string path;
  std::string field;  // title, artist, album, albumArtist, composer, genre
  std::string old_value;
  std::string new_value;
};
Json change_json(const Change& c);
// All five keys required; throws std::invalid_argument with the reason.
Change change_from_json(const Json& j);

// One song's six stored values, in field order (title ... genre).
struct CleanupRow {
  int64_t id = 0;
  std::string path;
  std::optional<std::string> values[6];
};
extern const char* const kCleanupFields[6];

// The changes for rows already read (pure: the rules run here, in parallel).
std::vector<Change> preview_changes(const std::vector<std::string>& user_entries, const std::vector<CleanupRow>& rows);

// Reads the rows under the db lock, then cleans them with the lock free.
std::vector<Change> cleanup_preview(AppState& state, const std::optional<std::vector<int64_t>>& song_ids);

// Adjacent changes of one song make one item; each item writes to the path the
// library holds for its song id (the change's own path is not used); changes of
// songs without a row and of unknown fields are dropped.
std::vector<TagPatchItem> group_changes(const std::vector<Change>& changes,
                                        const std::unordered_map<int64_t, std::string>& paths);

WriteReport cleanup_apply(AppState& state, const std::vector<Change>& changes, const SongRefresher& refresh);

}  // namespace orvanta::tags
