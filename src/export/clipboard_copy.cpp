/*
 * Puts songs on the clipboard either as one folder of hard links with a playlist or, if any link
 * fails, as the songs' own paths. The ids are resolved first, then the shared clipboard folder is
 * emptied and refilled under a lock, and the resulting paths go to the platform.
 */
#include "export/clipboard_copy.hpp"

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "export/file_names.hpp"
#include "lib/app_error.hpp"
#include "lib/app_state.hpp"
#include "lib/file_write.hpp"
#include "lib/platform.hpp"
#include "lib/text.hpp"
#include "library/records.hpp"

namespace orvanta::exports {

namespace fs = std::filesystem;

namespace {
std::mutex g_clipboard_folder;
}

Json copy_result_json(const CopyResult& r) {
  Json j = Json::object();
  j["files"] = r.files;
  j["numbered"] = r.numbered;
  return j;
}

CopyResult copy_songs_to_clipboard(AppState& app, const std::vector<int64_t>& ids, const std::string& name) {
  // An empty result is refused before the folder is touched, so an earlier copy stays intact.
  auto songs = library::export_entries_by_ids(app, ids);
  if (songs.empty()) throw AppError::msg("Nothing to copy");

  std::lock_guard one_at_a_time(g_clipboard_folder);
  const fs::path clipboard = app.cache_dir / "clipboard";
  std::error_code ec;
  fs::remove_all(clipboard, ec);
  const std::string folder_name = sanitize_file_name(name);
  const fs::path folder = clipboard / folder_name;
  fs::create_directories(folder, ec);
  if (ec) throw AppError::io(ec);

  const std::vector<std::string> names = export_file_names(songs);
  std::vector<std::string> offered;
  bool linked = true;
  // names[i] belongs to songs[i]. The first failed link ends the loop, so the clipboard never gets
  // a mixture of links and original paths.
  for (size_t i = 0; i < songs.size() && linked; ++i)
    linked = ::link(songs[i].path.c_str(), (folder / names[i]).c_str()) == 0;
  if (linked) {
    write_file_replacing(folder / playlist_file_name(folder_name), write_m3u(songs, names));
    offered.push_back(folder.string());
  } else {
    // Removes the links already made; the songs keep their data, as deleting a hard link drops
    // only that name.
    fs::remove_all(clipboard, ec);
    for (const auto& s : songs) offered.push_back(s.path);
  }
  for (auto& p : offered) p = text::valid_utf8(p);

  try {
    app.platform().copy_files_to_clipboard(offered);
  } catch (const std::exception&) {
    throw AppError::msg("Couldn't put the files on the clipboard");
  }
  return {songs.size(), linked};
}

}  // namespace orvanta::exports
