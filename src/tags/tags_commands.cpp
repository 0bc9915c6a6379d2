/*
 * Turns the page's tag requests into calls on the tag code, and the results into JSON. Songs
 * arrive as ids, and their paths are looked up in the library before a file is read or patched.
 * The commands that take the refresher are registered for the blocking pool, the others with the
 * registry's default.
 */
#include "tags/tags_commands.hpp"

#include "lib/app_error.hpp"
#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "library/records.hpp"
#include "tags/cleanup.hpp"
#include "tags/lyrics.hpp"
#include "tags/tag_edits.hpp"
#include "tags/tag_io.hpp"

namespace orvanta::tags {

namespace {

using commands::Call;
using commands::Pool;

// An unknown id gives nullopt, and the callers differ on it: read_tags_cmd throws, while
// song_lyrics_cmd answers null.
std::optional<std::string> path_of(AppState& state, int64_t id) {
  auto found = library::song_paths_by_ids(state, {id});
  if (found.empty()) return std::nullopt;
  return found.front().second;
}

Json read_tags_cmd(Call& c) {
  int64_t id = commands::arg_i64(c, "songId");
  auto path = path_of(c.app(), id);
  if (!path) throw AppError::msg("Song not found");
  return tag_fields_json(read_file_tags(*path).fields);
}

Json write_tags_cmd(Call& c, const SongRefresher& refresh) {
  auto ids = commands::arg_i64_list(c, "songIds");
  const Json& raw = commands::arg_value(c, "patch");
  TagPatch patch;
  try {
    patch = tag_patch_from_json(raw);
  } catch (const std::invalid_argument& e) {
    commands::record_error(c, "patch", e.what());
  }
  std::vector<TagPatchItem> items;
  // Items come from the paths found, so an id without one makes no item. Each item holds its own
  // copy of the patch.
  for (auto& [id, path] : library::song_paths_by_ids(c.app(), ids)) items.push_back({path, id, patch});
  return write_report_json(apply_tag_patches(c.app(), items, refresh));
}

Json cleanup_preview_cmd(Call& c) {
  auto ids = commands::arg_opt_i64_list(c, "songIds");
  Json out = Json::array();
  for (const auto& ch : cleanup_preview(c.app(), ids)) out.push_back(change_json(ch));
  return out;
}

Json cleanup_apply_cmd(Call& c, const SongRefresher& refresh) {
  const Json& raw = commands::arg_value(c, "changes");
  std::vector<Change> changes;
  try {
    // Throws the same type that the catch below expects from change_from_json, so a value that is
    // no array and a bad element are both recorded under "changes".
    if (!raw.is_array()) throw std::invalid_argument(commands::type_reason(raw, "a sequence"));
    for (const auto& e : raw) changes.push_back(change_from_json(e));
  } catch (const std::invalid_argument& e) {
    commands::record_error(c, "changes", e.what());
  }
  return write_report_json(cleanup_apply(c.app(), changes, refresh));
}

Json song_lyrics_cmd(Call& c) {
  int64_t id = commands::arg_i64(c, "songId");
  auto path = path_of(c.app(), id);
  if (!path) return nullptr;
  return lyrics_json(find_lyrics(*path));
}

}  // namespace

void register_tags_commands(commands::Registry& r, SongRefresher refresh) {
  r.add("read_tags", read_tags_cmd);
  // The lambdas that need refresh keep their own copies, because the parameter is gone by the time
  // a command runs.
  r.add(
      "write_tags", [refresh](Call& c) { return write_tags_cmd(c, refresh); }, Pool::Blocking);
  r.add(
      "undo_tag_edit", [refresh](Call& c) -> Json { return undo_tag_edit(c.app(), refresh); }, Pool::Blocking);
  r.add("tag_undo_available", [](Call& c) -> Json { return tag_undo_available(c.app()); });
  r.add("cleanup_preview", cleanup_preview_cmd);
  r.add(
      "cleanup_apply", [refresh](Call& c) { return cleanup_apply_cmd(c, refresh); }, Pool::Blocking);
  r.add("song_lyrics", song_lyrics_cmd);
}

}  // namespace orvanta::tags
