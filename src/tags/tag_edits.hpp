#pragma once
// Tag edits with undo: every write of a batch backs the file's tags up first, the
// library rows follow the files, and the newest batch can be undone.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "lib/json.hpp"
#include "tags/tag_fields.hpp"

namespace orvanta {
struct AppState;
}

namespace orvanta::tags {

// Reads edited files again into their library rows; called with scan_lock held and
// db free. The scanner owns the file reader, so start-up hands its refresh in.
using SongRefresher = std::function<void(AppState&, const std::vector<std::pair<int64_t, std::string>>&)>;

struct TagPatchItem {
  std::string path;
  int64_t song_id = 0;
  TagPatch patch;
};

struct WriteFailure {
  std::string path;
  std::string error;
};

struct WriteReport {
  int64_t written = 0;
  std::vector<WriteFailure> failed;
};
Json write_report_json(const WriteReport& r);

// Backs up, writes and reports the items as one undo batch; refreshes the written
// songs and emits library-changed. Holds scan_lock; takes db only for the
// statements, never while a file is read or written. A file whose
// write fails keeps no backup row, so a batch in which nothing was written leaves
// nothing to undo. When the program is asked to stop, the wait for scan_lock
// ends with AppError::quitting().
WriteReport apply_tag_patches(AppState& state, const std::vector<TagPatchItem>& items, const SongRefresher& refresh);

// Restores the newest batch, its rows newest first; returns the number of files
// restored. Every backup of the batch is read before any file is written: a
// backup that does not read fails the undo with the reason, and its batch, which
// can never be undone, is removed so that it is no longer offered.
// The wait for scan_lock ends as apply_tag_patches' does.
int64_t undo_tag_edit(AppState& state, const SongRefresher& refresh);
bool tag_undo_available(AppState& state);

// The backup text: {"fields": TagFields, "cover_touched": bool}, compact.
std::string backup_json(const TagFields& fields, bool cover_touched);

}  // namespace orvanta::tags
