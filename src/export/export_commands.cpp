/*
 * Turns the page's export requests into calls on the export job, the platform, and the clipboard
 * and PNG code. Handlers read their arguments, refuse with an AppError and answer with JSON. They
 * share the job's `running` and `cancel` flags and app.last_export, the folder that revealing and
 * ejecting work on; both refuse until an export has finished.
 */
#include "export/export_commands.hpp"

#include "export/clipboard_copy.hpp"
#include "export/export_job.hpp"
#include "export/file_names.hpp"
#include "export/save_png.hpp"
#include "lib/app_error.hpp"
#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/platform.hpp"

namespace orvanta::exports {

namespace {

using commands::Call;
using commands::Pool;

std::filesystem::path last_export_folder(AppState& app) {
  std::optional<std::filesystem::path> folder = *app.last_export.lock();
  if (!folder) throw AppError::msg("Nothing exported yet");
  return *folder;
}

Json export_songs_cmd(Call& c) {
  auto ids = commands::arg_i64_list(c, "songIds");
  std::string name = commands::arg_string(c, "name");
  std::string destination = commands::arg_path(c, "destination");
  if (!std::filesystem::path(destination).is_absolute())
    throw AppError::msg("Choose the destination folder by its full path");
  auto songs = library::export_entries_by_ids(c.app(), ids);
  // Checked before the job is claimed, so a refused call leaves both flags as they were.
  if (songs.empty()) throw AppError::msg("Nothing to export");
  JobState& job = export_job(c.app());
  // Claims the job in one step: of two calls at once, just one sees false and goes on.
  if (job.running.exchange(true, std::memory_order_acq_rel)) throw AppError::msg("An export is already running");
  // Clears a cancel sent while no job was running, which would stop this one before its first
  // song. It follows the claim, so a refused call can't wipe the cancel of the running job.
  job.cancel.store(false, std::memory_order_release);
  start_export(c.app(), std::move(songs), std::move(name), destination);
  return nullptr;
}

Json cancel_export_cmd(Call& c) {
  export_job(c.app()).cancel.store(true, std::memory_order_release);
  return nullptr;
}

Json reveal_export_cmd(Call& c) {
  std::filesystem::path folder = last_export_folder(c.app());
  c.app().platform().reveal_in_file_manager(folder.string());
  return nullptr;
}

Json eject_export_drive_cmd(Call& c) {
  std::filesystem::path folder = last_export_folder(c.app());
  auto volume = removable_volume(folder);
  if (!volume) throw AppError::msg("That folder isn't on a removable drive");
  // No value means the drive was ejected; otherwise it is the reason shown.
  auto refused = c.app().platform().eject_drive(volume->mount_point.string());
  if (refused) throw AppError::msg("Couldn't eject " + volume->name + ": " + *refused);
  return volume->name;
}

}  // namespace

void register_export_commands(commands::Registry& r) {
  r.add("export_songs", export_songs_cmd);
  r.add("cancel_export", cancel_export_cmd);
  r.add("reveal_export", reveal_export_cmd, Pool::Blocking);
  r.add("eject_export_drive", eject_export_drive_cmd, Pool::Blocking);
  r.add(
      "copy_songs_to_clipboard",
      [](Call& c) -> Json {
        auto ids = commands::arg_i64_list(c, "songIds");
        std::string name = commands::arg_string(c, "name");
        return copy_result_json(copy_songs_to_clipboard(c.app(), ids, name));
      },
      Pool::Blocking);
  r.add(
      "save_png",
      [](Call& c) -> Json {
        std::string path = commands::arg_path(c, "path");
        save_png(path, commands::arg_bytes(c, "data"));
        return nullptr;
      },
      Pool::Blocking);
}

}  // namespace orvanta::exports
