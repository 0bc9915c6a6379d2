/*
 * Proposes cleaned values for the text tags of songs and writes the proposals that come back. A
 * preview reads the rows, runs the rules over each stored value and returns the differences;
 * changes travel as JSON in both directions. Applying looks up each song's current path, folds the
 * changes into one patch per run of the same song and passes these to the tag writer.
 */
#include "tags/cleanup.hpp"

#include <tbb/parallel_for.h>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/db.hpp"
#include "lib/settings.hpp"
#include "lib/text.hpp"
#include "library/records.hpp"
#include "tags/cleanup_rules.hpp"

namespace orvanta::tags {

// The order is shared with CleanupRow::values and with the columns of the preview query, so all
// three must change together.
const char* const kCleanupFields[6] = {"title", "artist", "album", "albumArtist", "composer", "genre"};

Json change_json(const Change& c) {
  Json j = Json::object();
  j["songId"] = c.song_id;
  j["path"] = c.path;
  j["field"] = c.field;
  j["old"] = c.old_value;
  j["new"] = c.new_value;
  return j;
}

Change change_from_json(const Json& j) {
  if (!j.is_object()) throw std::invalid_argument(commands::type_reason(j, "struct Change"));
  auto field = [&](const char* key) -> const Json& {
    auto it = j.find(key);
    if (it == j.end()) throw std::invalid_argument(std::string("missing field `") + key + "`");
    return *it;
  };
  auto text = [&](const char* key) {
    const Json& v = field(key);
    if (!v.is_string()) throw std::invalid_argument(commands::type_reason(v, "a string"));
    return v.get<std::string>();
  };
  Change c;
  // Wrapping the single id in an array lets it go through the same checks as a list of ids.
  c.song_id = commands::json_i64_list(Json::array({field("songId")})).front();
  c.path = text("path");
  commands::check_path_text(c.path);
  c.field = text("field");
  c.old_value = text("old");
  c.new_value = text("new");
  return c;
}

std::vector<Change> preview_changes(const std::vector<std::string>& user_entries, const std::vector<CleanupRow>& rows) {
  CleanupRules rules = build_cleanup_rules(user_entries);
  // Each row has its own list, so the threads need no lock, and joining the lists afterwards gives
  // row order whatever the scheduling.
  std::vector<std::vector<Change>> per_row(rows.size());
  tbb::parallel_for(tbb::blocked_range<size_t>(0, rows.size(), 256), [&](const tbb::blocked_range<size_t>& r) {
    for (size_t i = r.begin(); i != r.end(); ++i) {
      const CleanupRow& row = rows[i];
      for (int f = 0; f < 6; ++f) {
        const auto& value = row.values[f];
        if (!value) continue;
        std::string cleaned = clean_field_value(rules, *value);
        // A value that would end up empty is left alone, and so is one that differs only in outer
        // white space: "  Song " cleans to "Song", which equals its trimmed form, so nothing is
        // proposed.
        if (cleaned.empty() || cleaned == text::trim_white(*value)) continue;
        per_row[i].push_back({row.id, row.path, kCleanupFields[f], *value, std::move(cleaned)});
      }
    }
  });
  std::vector<Change> out;
  for (auto& v : per_row)
    for (auto& c : v) out.push_back(std::move(c));
  return out;
}

std::vector<Change> cleanup_preview(AppState& state, const std::optional<std::vector<int64_t>>& song_ids) {
  std::vector<std::string> entries = read_cleanup_patterns(state);
  std::vector<CleanupRow> rows;
  {
    auto conn = state.db.lock();
    static const std::string base =
        "SELECT s.id, s.path, s.title, s.artist, al.name, s.album_artist, s.composer, g.name\n"
        "         FROM songs s LEFT JOIN albums al ON al.id = s.album_id LEFT JOIN genres g ON g.id = s.genre_id\n"
        "         WHERE s.missing = 0 ";
    // No list means every present song, while an empty list still applies the id filter. The ids
    // travel as one JSON parameter, so the statement text doesn't grow with their number.
    auto st = conn->prepare(song_ids ? base + "AND s.id IN (SELECT value FROM json_each(?1)) ORDER BY s.path"
                                     : base + "ORDER BY s.path");
    if (song_ids) st.bind_values(db::json_id_array(*song_ids));
    while (st.step()) {
      CleanupRow row;
      row.id = st.get_i64(0);
      row.path = st.get_text(1);
      for (int f = 0; f < 6; ++f) row.values[f] = st.opt_text(2 + f);
      rows.push_back(std::move(row));
    }
  }
  return preview_changes(entries, rows);
}

std::vector<TagPatchItem> group_changes(const std::vector<Change>& changes,
                                        const std::unordered_map<int64_t, std::string>& paths) {
  std::vector<TagPatchItem> items;
  for (const auto& c : changes) {
    auto known = paths.find(c.song_id);
    if (known == paths.end()) continue;
    // Only the last item is compared, so changes for songs 5, 5, 9, 5 with known paths make three
    // items: 5, 9 and 5 again.
    if (items.empty() || items.back().song_id != c.song_id) items.push_back({known->second, c.song_id, TagPatch{}});
    // The name is checked before patch_text_field's result is dereferenced below. If one item gets
    // the same field twice, the later value stays.
    bool cleanable = false;
    for (const char* f : kCleanupFields) cleanable = cleanable || c.field == f;
    if (!cleanable) continue;
    *patch_text_field(items.back().patch, c.field) = c.new_value;
  }
  return items;
}

WriteReport cleanup_apply(AppState& state, const std::vector<Change>& changes, const SongRefresher& refresh) {
  std::vector<int64_t> ids;
  ids.reserve(changes.size());
  for (const auto& c : changes) ids.push_back(c.song_id);
  std::unordered_map<int64_t, std::string> paths;
  // Ids repeat when a song has several changes; emplace keeps one path for each.
  for (auto& [id, path] : library::song_paths_by_ids(state, ids)) paths.emplace(id, std::move(path));
  return apply_tag_patches(state, group_changes(changes, paths), refresh);
}

}  // namespace orvanta::tags
