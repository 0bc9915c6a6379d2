// The folder browser: folder views, the ids below a folder, and revealing a
// folder in the file manager.
#include <filesystem>
#include <unordered_set>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/platform.hpp"
#include "lib/settings.hpp"
#include "library/folder_listing.hpp"
#include "library/folder_paths.hpp"
#include "library/library_commands.hpp"
#include "library/records.hpp"

namespace orvanta::library {

namespace {

const char* const kNotInLibrary = "That folder isn't in your library";

Json crumb(const std::string& name, const std::optional<std::string>& path) {
  Json j = Json::object();
  j["name"] = name;
  j["path"] = path ? Json(*path) : Json(nullptr);
  return j;
}

Json roots_view(db::Connection& conn, const std::vector<std::string>& folders) {
  Json entries = Json::array();
  int64_t total = 0;
  for (const std::string& folder : folders) {
    FolderContents listing = list_folder(conn, folder);
    FolderEntry e;
    e.path = folder;
    e.name = folder_display_name(folder);
    e.song_count = listing.total_songs;
    e.duration = listing.total_duration;
    for (const auto& sub : listing.folders) {
      if (sub.artwork_path) {
        e.artwork_path = sub.artwork_path;
        break;
      }
    }
    e.is_library_folder = true;
    total += e.song_count;
    entries.push_back(folder_entry_json(e));
  }
  Json j = Json::object();
  j["path"] = nullptr;
  j["name"] = "Folders";
  j["crumbs"] = Json::array({crumb("Folders", std::nullopt)});
  j["folders"] = std::move(entries);
  j["songs"] = Json::array();
  j["totalSongs"] = total;
  return j;
}

Json folder_view(db::Connection& conn, const std::vector<std::string>& folders, const std::string& target) {
  std::optional<size_t> root_index = library_root_of(target, folders);
  if (!root_index) throw AppError::msg(kNotInLibrary);
  const std::string& root = folders[*root_index];

  Json crumbs = Json::array();
  if (folders.size() > 1) crumbs.push_back(crumb("Folders", std::nullopt));
  crumbs.push_back(crumb(folder_display_name(root), root));
  std::vector<std::string> root_parts = path_components(root);
  std::vector<std::string> parts = path_components(target);
  std::filesystem::path joined(root);
  for (size_t i = root_parts.size(); i < parts.size(); ++i) {
    joined /= parts[i];
    crumbs.push_back(crumb(parts[i], joined.string()));
  }

  FolderContents listing = list_folder(conn, target);
  std::vector<Song> songs = songs_by_ids(conn, listing.song_ids);
  Json entries = Json::array();
  for (const auto& e : listing.folders) entries.push_back(folder_entry_json(e));
  Json j = Json::object();
  j["path"] = target;
  j["name"] = folder_display_name(target);
  j["crumbs"] = std::move(crumbs);
  j["folders"] = std::move(entries);
  j["songs"] = songs_json(songs);
  j["totalSongs"] = listing.total_songs;
  return j;
}

}  // namespace

void register_folder_commands(commands::Registry& r) {
  r.add("folder", [](commands::Call& c) -> Json {
    std::optional<std::string> path = commands::arg_opt_string(c, "path");
    std::vector<std::string> folders = read_library_folders(c.app());
    auto conn = c.app().db.lock();
    if (!path && folders.size() != 1) return roots_view(*conn, folders);
    return folder_view(*conn, folders, path ? *path : folders.front());
  });

  r.add("folder_songs", [](commands::Call& c) -> Json {
    std::string path = commands::arg_string(c, "path");
    std::vector<std::string> folders = read_library_folders(c.app());
    std::vector<int64_t> ids;
    {
      auto conn = c.app().db.lock();
      if (!library_root_of(path, folders)) throw AppError::msg(kNotInLibrary);
      std::string prefix = folder_prefix(path);
      // The path index alone answers the range in path order; the few missing
      // songs are left out afterwards instead of looking up every row.
      std::unordered_set<int64_t> missing;
      {
        auto st = conn->prepare("SELECT id FROM songs WHERE missing > 0 OR missing < 0");
        while (st.step()) missing.insert(st.get_i64(0));
      }
      auto st = conn->prepare("SELECT id FROM songs WHERE path >= ?1 AND path < ?2 ORDER BY path");
      st.bind_values(prefix, folder_prefix_end(prefix));
      while (st.step()) {
        int64_t id = st.get_i64(0);
        if (!missing.count(id)) ids.push_back(id);
      }
    }
    return Json(ids);
  });

  r.add("reveal_folder", [](commands::Call& c) -> Json {
    std::string path = commands::arg_string(c, "path");
    std::vector<std::string> folders = read_library_folders(c.app());
    if (!library_root_of(path, folders)) throw AppError::msg(kNotInLibrary);
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec) || ec) throw AppError::msg("Folder not found");
    c.app().platform().reveal_in_file_manager(path);
    return nullptr;
  });
}

}  // namespace orvanta::library
