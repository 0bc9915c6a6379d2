#include "library/playlists.hpp"

#include <iostream>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/current_version.hpp"
#include "lib/database.hpp"
#include "lib/json_text.hpp"
#include "lib/read_cache.hpp"
#include "lib/text.hpp"
#include "lib/user_labels.hpp"
#include "library/playlists_entries.hpp"
#include "library/records.hpp"
#include "library/warm_reads.hpp"

namespace orvanta::library {

namespace {

// Written straight as text: a list's songs may be 10,000 records.
std::string contents_text(const PlaylistContents& c) {
  JsonWriter w;
  w.begin_object();
  w.member("playlist", playlist_json(c.playlist));
  w.key("songs");
  write_songs_json(w, c.songs);
  w.key("entryIds").begin_array();
  for (int64_t id : c.entry_ids) w.value(id);
  w.end_array();
  w.key("sides").begin_array();
  for (const std::string& side : c.sides) w.value(side);
  w.end_array();
  w.end_object();
  return w.take();
}

std::string contents_key(int64_t id) { return std::string(kPlaylistTextKeyPrefix) + std::to_string(id); }

// Lists shorter than this are read afresh in a few milliseconds on the main
// connection, and not warmed. Longer ones are read on a connection of their own.
constexpr int64_t kLongListEntries = 2000;
// Every album's loudness average, in the read cache.
const std::string kAlbumLoudnessKey = "album_loudness";
size_t album_loudness_bytes(const AlbumLoudness& m) { return 64 + m.size() * 48; }

// The warmed texts hold at most this many entries together (about 10 MB).
constexpr int64_t kWarmListsEntries = 20000;

std::string stored_kind(const std::string& kind) {
  if (kind == "mixtape" || kind == "smart") return kind;
  return "normal";
}

// The smart lists' queries (list `id`'s alone, when given): their rules texts
// read as stored under the lock, and parsed after it is released, so that no
// rules text is parsed while the library is locked.
SmartQueries ready_queries(AppState& app, std::optional<int64_t> id = std::nullopt) {
  std::vector<std::pair<int64_t, std::optional<std::string>>> texts;
  {
    auto conn = app.db.lock();
    texts = smart_rules_texts(*conn, id);
  }
  SmartQueries out;
  for (auto& [list, text] : texts) out.emplace(list, smart_query(std::move(text)));
  return out;
}

Json playlists_command(commands::Call& c) {
  const SmartQueries ready = ready_queries(c.app());
  std::vector<Playlist> lists;
  {
    auto conn = c.app().db.lock();
    // The entry counts of every list at once, kept while the library is
    // unchanged (plays and ratings do not move them); smart lists are counted
    // every time (their rules may read the clock or the play counts).
    auto counts = cached_read<EntryCounts>(
        c.app().read_cache, *conn, "playlist_counts", entry_counts,
        [](const EntryCounts& m) { return 64 + m.size() * 32; }, Reads::library_only());
    lists = all_playlists(*conn, *counts, &ready);
  }
  Json out = Json::array();
  for (const Playlist& p : lists) out.push_back(playlist_json(p));
  return out;
}

// A list's text (10,000 songs make 5 MB) is kept while the data it shows is
// unchanged, and written outside the database lock. A long list is read on a
// side connection, which maps the pages it reads instead of copying them into
// a page cache (the main connection's holds none of them after warming read
// the list), and which leaves the main connection to other commands meanwhile.
// A smart list is read afresh every time: its rules may read the clock. An
// open waits for no warming of the list under way: the warming is only ahead
// of time, and waiting for it after a write would cost a whole read.
commands::Answer playlist_command(commands::Call& c) {
  int64_t id = commands::arg_i64(c, "id");
  const std::string key = contents_key(id);
  ReadCache& cache = c.app().read_cache;
  std::shared_ptr<const std::string> kept;
  if (std::optional<DataVersion> now = current_version(c.app())) kept = cache.find<std::string>(*now, key);
  if (kept) return commands::Answer::text(std::move(kept));
  const SmartQueries ready = ready_queries(c.app(), id);
  std::optional<DataVersion> read_at;
  std::optional<PlaylistContents> contents;
  {
    auto conn = c.app().db.lock();
    read_at = data_version_of(*conn);
    if (read_at) kept = cache.find<std::string>(*read_at, key);
    if (kept) return commands::Answer::text(std::move(kept));
    // Only the change counts agree between connections.
    if (!read_at || read_at->whole != -1 || entry_count(*conn, id) < kLongListEntries)
      contents = playlist_contents(*conn, id, nullptr, &ready);
  }
  if (!contents) {
    db::Connection side = open_side_reader(c.app().db_path.string());
    db::Transaction tx(side);  // the counts and the list of one moment
    read_at = read_change_counts(side);
    // The album averages, kept apart: a play or a rating leaves them.
    std::shared_ptr<const AlbumLoudness> averages;
    if (read_at) averages = cache.find<AlbumLoudness>(*read_at, kAlbumLoudnessKey);
    if (!averages) {
      averages = std::make_shared<const AlbumLoudness>(album_loudness_averages(side));
      if (read_at)
        cache.keep<AlbumLoudness>(*read_at, kAlbumLoudnessKey, averages, album_loudness_bytes(*averages),
                                  kAlbumLoudnessReads);
    }
    contents = playlist_contents(side, id, averages.get(), &ready);
    tx.commit();
  }
  auto text = std::make_shared<const std::string>(contents_text(*contents));
  if (read_at && contents->playlist.kind != "smart")
    cache.keep<std::string>(*read_at, key, text, playlist_text_bytes(*text));
  return commands::Answer::text(std::move(text));
}

Json new_playlist_command(commands::Call& c) {
  std::string name = commands::arg_string(c, "name");
  std::string kind = stored_kind(commands::arg_string(c, "kind"));
  std::optional<std::string> rules = commands::arg_opt_string(c, "rules");
  check_name_size("The playlist name", text::trim_white(name));
  // Read before the lock is taken: a rules text can be megabytes.
  std::optional<SmartQuery> given;
  if (rules) given = smart_query(*rules, read_rules_for_saving(*rules));
  Playlist p = [&] {
    auto conn = c.app().db.lock();
    if (given) check_rules_query(*conn, given->sql);
    int64_t id = insert_playlist(*conn, std::string(text::trim_white(name)), kind, rules);
    SmartQueries ready;
    if (given) ready.emplace(id, std::move(*given));
    return load_playlist(*conn, id, &ready);
  }();
  return playlist_json(p);
}

Json edit_playlist_command(commands::Call& c) {
  int64_t id = commands::arg_i64(c, "id");
  std::string name = commands::arg_string(c, "name");
  std::optional<std::string> rules = commands::arg_opt_string(c, "rules");
  check_name_size("The playlist name", text::trim_white(name));
  // The rules given, or else those kept, read before the lock is taken.
  SmartQueries ready;
  if (rules)
    ready.emplace(id, smart_query(*rules, read_rules_for_saving(*rules)));
  else
    ready = ready_queries(c.app(), id);
  Playlist p = [&] {
    auto conn = c.app().db.lock();
    if (rules) check_rules_query(*conn, ready.at(id).sql);
    update_playlist(*conn, id, std::string(text::trim_white(name)), rules);
    return load_playlist(*conn, id, &ready);
  }();
  return playlist_json(p);
}

Json remove_playlist_command(commands::Call& c) {
  int64_t id = commands::arg_i64(c, "id");
  auto conn = c.app().db.lock();
  delete_playlist(*conn, id);
  return nullptr;
}

}  // namespace

size_t playlist_text_bytes(const std::string& text) { return sizeof(std::string) + text.capacity(); }

Json playlist_json(const Playlist& p) {
  Json j = Json::object();
  j["id"] = p.id;
  j["name"] = p.name;
  j["kind"] = p.kind;
  j["rules"] = p.rules ? Json(*p.rules) : Json(nullptr);
  j["meta"] = p.meta ? Json(*p.meta) : Json(nullptr);
  j["songCount"] = p.song_count;
  return j;
}

void warm_long_lists(AppState& app, db::Connection& side) {
  std::vector<std::pair<int64_t, int64_t>> lists = long_lists(side, kLongListEntries);
  if (lists.empty()) return;
  // The album averages as well, for a long list read again after a play.
  compute_ahead<AlbumLoudness>(app.read_cache, side, kAlbumLoudnessKey, album_loudness_averages, album_loudness_bytes,
                               kAlbumLoudnessReads);
  int64_t entries = 0;
  for (auto [id, n] : lists) {
    if (entries + n > kWarmListsEntries) continue;
    entries += n;
    compute_ahead<std::string>(
        app.read_cache, side, contents_key(id),
        [id = id](db::Connection& cn) -> std::optional<std::string> {
          PlaylistContents contents = playlist_contents(cn, id);
          if (contents.playlist.kind == "smart") return std::nullopt;
          return contents_text(contents);
        },
        playlist_text_bytes);
  }
}

namespace {

void warm_long_lists_now(AppState& app) {
  read_on_side(app, "long playlists", [](AppState& state, db::Connection& side) {
    // Read through a small page cache, not mapped: by now the views have grown
    // the heap, and the pages of 10,000 songs mapped beside it would add their
    // size to the program's memory for as long as this runs.
    side.exec("PRAGMA mmap_size = 0");
    warm_long_lists(state, side);
  });
}

}  // namespace

// A job of the app's, so the way out waits for it. A burst of writes (plays,
// ratings) makes one more run at most: a run reads what every write before it
// left.
void warm_long_lists_again(AppState& app) {
  JobState& job = app.jobs.state("long playlists");
  job.again.store(true, std::memory_order_release);
  if (job.running.exchange(true, std::memory_order_acq_rel)) return;
  bool started = false;
  try {
    started = app.jobs.start([&app, &job](std::stop_token stop) {
      for (;;) {
        while (!stop.stop_requested() && job.again.exchange(false, std::memory_order_acq_rel)) warm_long_lists_now(app);
        job.running.store(false, std::memory_order_release);
        // A write that came after the last look and found the run still going.
        if (stop.stop_requested() || !job.again.load(std::memory_order_acquire) ||
            job.running.exchange(true, std::memory_order_acq_rel))
          return;
      }
    });
  } catch (const std::exception& e) {
    std::cerr << "warming long playlists: " << e.what() << std::endl;
  }
  if (!started) job.running.store(false, std::memory_order_release);
}

void register_playlist_commands(commands::Registry& r) {
  r.add("playlists", playlists_command);
  r.add("playlist", playlist_command);
  r.add("new_playlist", new_playlist_command);
  r.add("edit_playlist", edit_playlist_command);
  r.add("remove_playlist", remove_playlist_command);
  register_playlist_entry_commands(r);
}

}  // namespace orvanta::library
