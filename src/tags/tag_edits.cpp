#include "tags/tag_edits.hpp"

#include <filesystem>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/db.hpp"
#include "lib/events.hpp"
#include "lib/json_input.hpp"
#include "tags/tag_io.hpp"

namespace orvanta::tags {

namespace fs = std::filesystem;

Json write_report_json(const WriteReport& r) {
  Json j = Json::object();
  j["written"] = r.written;
  Json failed = Json::array();
  for (const auto& f : r.failed) {
    Json e = Json::object();
    e["path"] = f.path;
    e["error"] = f.error;
    failed.push_back(std::move(e));
  }
  j["failed"] = std::move(failed);
  return j;
}

std::string backup_json(const TagFields& fields, bool cover_touched) {
  Json j = Json::object();
  j["fields"] = tag_fields_json(fields);
  j["cover_touched"] = cover_touched;
  return dump_json(j);
}

namespace {

std::string text_or_empty(const std::optional<std::string>& s) { return s ? *s : std::string(); }
std::string number_or_empty(const std::optional<int64_t>& n) { return n ? std::to_string(*n) : std::string(); }

TagPatch restoring_patch(const TagFields& f) {
  TagPatch p;
  p.title = text_or_empty(f.title);
  p.artist = text_or_empty(f.artist);
  p.album = text_or_empty(f.album);
  p.album_artist = text_or_empty(f.album_artist);
  p.composer = text_or_empty(f.composer);
  p.genre = text_or_empty(f.genre);
  p.lyrics = text_or_empty(f.lyrics);
  p.year = number_or_empty(f.year);
  p.track = number_or_empty(f.track);
  p.disc = number_or_empty(f.disc);
  return p;
}

// The undo's answer when a backup of the newest batch does not read; the reason follows.
constexpr std::string_view kUnreadableBackup = "The last tag edit can't be undone: its backup can't be read";

struct StoredBackup {
  TagFields fields;
  bool cover_touched = false;
};

// A stored `Backup` text; throws std::invalid_argument with the reason it does not read.
StoredBackup read_backup(const std::string& text) {
  Json backup = parse_outside_json(text);
  if (!backup.is_object() || !backup.contains("fields")) throw std::invalid_argument("missing field `fields`");
  if (!backup.contains("cover_touched")) throw std::invalid_argument("missing field `cover_touched`");
  if (!backup["cover_touched"].is_boolean())
    throw std::invalid_argument(commands::type_reason(backup["cover_touched"], "a boolean"));
  return {tag_fields_from_json(backup["fields"]), backup["cover_touched"].get<bool>()};
}

}  // namespace

WriteReport apply_tag_patches(AppState& state, const std::vector<TagPatchItem>& items, const SongRefresher& refresh) {
  auto scan = state.hold_scan_lock();
  int64_t batch = 0;
  {
    auto conn = state.db.lock();
    auto st = conn->prepare("SELECT COALESCE(MAX(batch_id), 0) + 1 FROM tag_backups");
    st.step();
    batch = st.get_i64(0);
  }

  WriteReport report;
  std::vector<std::pair<int64_t, std::string>> written;
  // The db lock is taken only for the statements: reading and writing the files
  // happens with it free (scan_lock keeps other writers of the files away).
  for (const auto& item : items) {
    FileTags before;
    try {
      before = read_file_tags(item.path);
    } catch (const AppError& e) {
      report.failed.push_back({item.path, e.text()});
      continue;
    }
    bool cover_touched = item.patch.artwork_path.has_value() || item.patch.clear_artwork;
    int64_t backup_id = 0;
    try {
      auto conn = state.db.lock();
      auto ins = conn->cached(
          "INSERT INTO tag_backups (batch_id, song_id, path, tags_json, cover, taken_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
      ins.bind_values(batch, item.song_id, item.path, backup_json(before.fields, cover_touched));
      if (cover_touched && before.cover) {
        if (sqlite3_bind_blob(ins.raw(), 5, before.cover->data(), static_cast<int>(before.cover->size()),
                              SQLITE_TRANSIENT) != SQLITE_OK)
          conn->fail();
      } else {
        ins.bind(5, db::Value());
      }
      ins.bind(6, db::Value(db::now_seconds()));
      ins.exec();
      backup_id = conn->last_insert_rowid();
    } catch (const AppError& e) {
      report.failed.push_back({item.path, e.text()});
      continue;
    }
    try {
      write_file_tags(item.path, item.patch);
      written.emplace_back(item.song_id, item.path);
    } catch (const AppError& e) {
      report.failed.push_back({item.path, e.text()});
      // Nothing was written, so there is nothing to undo for this file.
      try {
        auto conn = state.db.lock();
        conn->cached("DELETE FROM tag_backups WHERE id = ?1").bind_values(backup_id).exec();
      } catch (const AppError&) {
      }
    }
  }

  refresh(state, written);
  emit_quietly(state.events(), "library-changed", nullptr);
  report.written = static_cast<int64_t>(written.size());
  return report;
}

int64_t undo_tag_edit(AppState& state, const SongRefresher& refresh) {
  auto scan = state.hold_scan_lock();
  struct Row {
    int64_t song_id;
    std::string path;
    std::string tags_json;
    std::optional<Bytes> cover;
  };
  std::optional<int64_t> batch;
  std::vector<Row> rows;
  {
    auto conn = state.db.lock();
    auto max = conn->prepare("SELECT MAX(batch_id) FROM tag_backups");
    max.step();
    batch = max.opt_i64(0);
    if (batch) {
      // Newest first: a file written twice in one batch ends with its oldest backup.
      auto st =
          conn->prepare("SELECT song_id, path, tags_json, cover FROM tag_backups WHERE batch_id = ?1 ORDER BY id DESC");
      st.bind_values(*batch);
      while (st.step()) {
        Row r{st.get_i64(0), st.get_text(1), st.get_text(2), std::nullopt};
        if (!st.is_null(3)) r.cover = st.get_blob(3);
        rows.push_back(std::move(r));
      }
    }
  }

  // Every backup is read before any file is written. A stored text that does not
  // read never will: the batch cannot be undone, so it is taken off the stack
  // (nothing was written) and the undo says so.
  std::vector<StoredBackup> backups;
  backups.reserve(rows.size());
  for (const auto& row : rows) {
    try {
      backups.push_back(read_backup(row.tags_json));
    } catch (const std::invalid_argument& e) {
      {
        auto conn = state.db.lock();
        conn->prepare("DELETE FROM tag_backups WHERE batch_id = ?1").bind_values(*batch).exec();
      }
      throw AppError::msg(std::string(kUnreadableBackup) + " (" + e.what() + ")");
    }
  }

  // The files are restored with the db lock free; scan_lock keeps the batch ours.
  std::vector<std::pair<int64_t, std::string>> restored;
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    RestoreCover restore;
    if (backups[i].cover_touched) {
      if (row.cover) {
        restore.mode = RestoreCover::Mode::Set;
        restore.data = *row.cover;
      } else {
        restore.mode = RestoreCover::Mode::Remove;
      }
    }
    write_file_tags(row.path, restoring_patch(backups[i].fields), restore);
    restored.emplace_back(row.song_id, row.path);
  }
  if (batch) {
    auto conn = state.db.lock();
    conn->prepare("DELETE FROM tag_backups WHERE batch_id = ?1").bind_values(*batch).exec();
  }
  refresh(state, restored);
  emit_quietly(state.events(), "library-changed", nullptr);
  return static_cast<int64_t>(restored.size());
}

bool tag_undo_available(AppState& state) {
  auto conn = state.db.lock();
  auto st = conn->prepare("SELECT EXISTS (SELECT 1 FROM tag_backups)");
  st.step();
  return st.get_i64(0) != 0;
}

}  // namespace orvanta::tags
