/*
 * Carries out the commands that change the library folder list, switch watching, rescan and purge.
 * A list change goes through the same steps: check the folders, allow them to be served, save the
 * list, then restart the watcher and ask for a scan. The folder and watch commands answer with the
 * settings loaded afresh after the change, while a rescan answers null and a purge the number of
 * songs deleted.
 */
#include "scanner/folder_commands.hpp"

#include <iostream>
#include <mutex>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/events.hpp"
#include "lib/file_scope.hpp"
#include "lib/settings.hpp"
#include "scanner/audio_walk.hpp"
#include "scanner/folder_list.hpp"
#include "scanner/ingest.hpp"
#include "scanner/scan_job.hpp"
#include "scanner/watcher.hpp"

namespace orvanta::scanner {

namespace {

// An AppError passes through unchanged; other standard exceptions are turned into one, so callers
// see a single error type.
void allow_served_folder(AppState& state, const std::string& folder) {
  try {
    state.scope().allow(folder);  // keeps the canonical path too, so a linked folder serves
  } catch (const AppError&) {
    throw;
  } catch (const std::exception& e) {
    throw AppError::shell(e.what());
  }
}

// Saves the list, restarts the watcher on it and asks for a scan, also when one
// is running already (it may have read the old list).
void apply_folder_list(AppState& state, const std::vector<std::string>& list) {
  {
    // The inner block gives the connection back before the watcher and the scan start, and both
    // start after the new list is saved.
    auto conn = state.db.lock();
    save_library_folders(*conn, list);
  }
  start_folder_watcher(state);
  start_library_scan_again(state);
}

Json set_music_folder(AppState& state, const std::string& path) {
  if (!is_directory_followed(path)) throw AppError::msg("Not a folder: " + path);
  // Allowed before the list is saved: if this throws, the old list stays.
  allow_served_folder(state, path);
  apply_folder_list(state, list_with_music_folder(read_library_folders(state), path));
  return settings_json(load_settings(state));
}

Json add_library_folders(AppState& state, const std::vector<std::string>& paths) {
  std::vector<std::string> dirs;
  for (const auto& p : paths) {
    if (is_directory_followed(p)) dirs.push_back(p);
  }
  // Only the paths that are directories reach the plan. Of three paths with one that is no
  // directory, two are planned and "ignored" is 1.
  AddPlan plan = plan_added_folders(read_library_folders(state), dirs);
  if (!plan.added.empty()) {
    // Every new folder is allowed before the list is saved, so one failure leaves the saved list
    // as it was.
    for (const auto& f : plan.added) allow_served_folder(state, f);
    apply_folder_list(state, plan.list);
  }
  Json out = Json::object();
  out["added"] = plan.added;
  out["alreadyIncluded"] = plan.already_included;
  out["ignored"] = static_cast<int64_t>(paths.size() - dirs.size());
  out["settings"] = settings_json(load_settings(state));
  return out;
}

Json remove_library_folder(AppState& state, const std::string& path) {
  std::vector<std::string> current = read_library_folders(state);
  std::vector<std::string> rest = list_without(current, path);
  if (rest.empty()) throw AppError::msg("Orvanta needs at least one music folder");
  // Equal sizes mean the path was not in the list, so nothing is saved and no scan is asked for.
  if (rest.size() != current.size()) apply_folder_list(state, rest);
  return settings_json(load_settings(state));
}

Json set_watch_enabled(AppState& state, bool enabled) {
  {
    auto conn = state.db.lock();
    set_setting(*conn, "watch_enabled", enabled ? "true" : "false");
  }
  start_folder_watcher(state);
  return settings_json(load_settings(state));
}

}  // namespace

int64_t purge_missing(AppState& state) {
  // Taken before the connection and held until the event is out.
  auto scan = state.hold_scan_lock();
  std::vector<int64_t> ids;
  {
    auto conn = state.db.lock();
    {
      WriteTransaction tx(*conn);
      auto st = conn->prepare("SELECT id FROM songs WHERE missing = 1");
      while (st.step()) ids.push_back(st.get_i64(0));
      // The ids are gathered first, so no row is deleted while the select is still stepping. Rows
      // go through delete_song_row, which also removes their full-text entries.
      for (int64_t id : ids) delete_song_row(*conn, id);
      tx.commit();
    }
    // After the commit and outside its block, because the clean-up opens a write transaction of
    // its own.
    run_library_cleanup(*conn);
  }
  emit_quietly(state.events(), "library-changed", nullptr);
  return static_cast<int64_t>(ids.size());
}

void register_scanner_commands(commands::Registry& r) {
  using commands::Call;
  using commands::Pool;
  r.add(
      "set_music_folder", [](Call& c) { return set_music_folder(c.app(), commands::arg_path(c, "path")); },
      Pool::Blocking);
  r.add(
      "add_library_folders", [](Call& c) { return add_library_folders(c.app(), commands::arg_path_list(c, "paths")); },
      Pool::Blocking);
  r.add(
      "remove_library_folder", [](Call& c) { return remove_library_folder(c.app(), commands::arg_path(c, "path")); },
      Pool::Blocking);
  r.add(
      "set_watch_enabled", [](Call& c) { return set_watch_enabled(c.app(), commands::arg_bool(c, "enabled")); },
      Pool::Blocking);
  // A watcher that fails to refresh is only reported on standard error; the scan starts all the
  // same.
  r.add("rescan_library", [](Call& c) {
    // A rescan leaves every library folder that is there watched.
    try {
      refresh_folder_watcher(c.app());
    } catch (const std::exception& e) {
      std::cerr << "watcher: " << e.what() << std::endl;
    }
    start_library_scan(c.app());
    return Json(nullptr);
  });
  r.add(
      "purge_missing", [](Call& c) { return Json(purge_missing(c.app())); }, Pool::Blocking);
}

}  // namespace orvanta::scanner
