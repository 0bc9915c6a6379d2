#pragma once
// Configuration rows of the settings table, their forgiving typed readers and the
// Settings record the page sees.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/db.hpp"
#include "lib/json.hpp"

namespace orvanta {

struct AppState;

// Primitives on a connection whose lock the caller holds.
std::optional<std::string> get_setting(db::Connection& conn, const std::string& key);
void set_setting(db::Connection& conn, const std::string& key, const std::string& value);

// Pure parsers behind the readers: a stored value, or nothing, to the setting.
std::optional<std::vector<std::string>> parse_string_array(const std::string& text);
bool flag_is_on(const std::optional<std::string>& stored);  // on unless exactly "false"

// Typed readers: each takes the db lock itself, so call them with it free.
std::vector<std::string> read_library_folders(AppState& state);
bool is_watch_enabled(AppState& state);
bool read_composer_fallback(AppState& state);
std::vector<std::string> read_cleanup_patterns(AppState& state);

// The folder list as stored (under the caller's lock), for the folder commands.
std::vector<std::string> library_folders_on(db::Connection& conn);
// Saves the list as `library_folders` and, when non-empty, its first folder as `music_folder`.
void save_library_folders(db::Connection& conn, const std::vector<std::string>& folders);

// The kind of job (lib/jobs.hpp) whose run the settings report as `scanning`.
inline constexpr std::string_view kLibraryScanJob = "library-scan";

struct Settings {
  std::optional<std::string> music_folder;
  std::vector<std::string> folders;
  bool watch_enabled = true;
  bool scanning = false;
  bool composer_fallback = true;
  std::vector<std::string> cleanup_patterns;
};

Settings load_settings(AppState& state);
Json settings_json(const Settings& s);

}  // namespace orvanta
