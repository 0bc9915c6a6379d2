/*
 * Reads and writes settings as text rows and turns them into typed values, with defaults for rows
 * that are missing or do not parse. Functions taking a connection work under the caller's lock,
 * while those taking the state lock the database themselves. load_settings gathers the typed
 * readers' results and the scan job's running flag into one record, which settings_json turns into
 * the object for the page.
 */
#include "lib/settings.hpp"

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/events.hpp"

namespace orvanta {

std::optional<std::string> get_setting(db::Connection& conn, const std::string& key) {
  auto st = conn.prepare("SELECT value FROM settings WHERE key = ?1");
  st.bind(1, key);
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

void set_setting(db::Connection& conn, const std::string& key, const std::string& value) {
  conn.prepare(
          "INSERT INTO settings (key, value) VALUES (?1, ?2)\n         ON CONFLICT(key) DO UPDATE SET value = "
          "excluded.value")
      .bind_values(key, value)
      .exec();
}

std::optional<std::vector<std::string>> parse_string_array(const std::string& text) {
  // The false argument turns off exceptions: malformed text gives a discarded value, tested on the
  // next line.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_array()) return std::nullopt;
  std::vector<std::string> out;
  out.reserve(j.size());
  for (const auto& e : j) {
    // One element of another type rejects the whole list: ["a", 1] gives nothing, not ["a"].
    if (!e.is_string()) return std::nullopt;
    out.push_back(e.get<std::string>());
  }
  return out;
}

bool flag_is_on(const std::optional<std::string>& stored) { return !stored || *stored != "false"; }

// A stored list that parses wins even when empty, so [] means no folders. Only a missing or
// unreadable list falls back to the single `music_folder`.
std::vector<std::string> library_folders_on(db::Connection& conn) {
  if (auto stored = get_setting(conn, "library_folders")) {
    if (auto list = parse_string_array(*stored)) return *list;
  }
  if (auto single = get_setting(conn, "music_folder")) return {*single};
  return {};
}

void save_library_folders(db::Connection& conn, const std::vector<std::string>& folders) {
  Json arr = Json::array();
  for (auto& f : folders) arr.push_back(f);
  set_setting(conn, "library_folders", dump_json(arr));
  // An empty list leaves the old `music_folder` row in place; library_folders_on does not reach it
  // while the stored [] parses.
  if (!folders.empty()) set_setting(conn, "music_folder", folders.front());
}

std::vector<std::string> read_library_folders(AppState& state) {
  auto conn = state.db.lock();
  return library_folders_on(*conn);
}

bool is_watch_enabled(AppState& state) {
  auto conn = state.db.lock();
  return flag_is_on(get_setting(*conn, "watch_enabled"));
}

bool read_composer_fallback(AppState& state) {
  auto conn = state.db.lock();
  return flag_is_on(get_setting(*conn, "composer_fallback"));
}

std::vector<std::string> read_cleanup_patterns(AppState& state) {
  auto conn = state.db.lock();
  auto stored = get_setting(*conn, "cleanup_patterns");
  if (!stored) return {};
  return parse_string_array(*stored).value_or(std::vector<std::string>{});
}

Settings load_settings(AppState& state) {
  Settings s;
  // No lock is held here, because each reader takes the database lock for itself and releases it
  // on return.
  s.folders = read_library_folders(state);
  if (!s.folders.empty()) s.music_folder = s.folders.front();
  s.watch_enabled = is_watch_enabled(state);
  s.scanning = state.jobs.state(kLibraryScanJob).running.load(std::memory_order_acquire);
  s.composer_fallback = read_composer_fallback(state);
  s.cleanup_patterns = read_cleanup_patterns(state);
  return s;
}

Json settings_json(const Settings& s) {
  Json j = Json::object();
  // Without a folder the key is still present, with null as its value.
  j["musicFolder"] = s.music_folder ? Json(*s.music_folder) : Json(nullptr);
  j["folders"] = s.folders;
  j["watchEnabled"] = s.watch_enabled;
  j["scanning"] = s.scanning;
  j["composerFallback"] = s.composer_fallback;
  j["cleanupPatterns"] = s.cleanup_patterns;
  return j;
}

}  // namespace orvanta
