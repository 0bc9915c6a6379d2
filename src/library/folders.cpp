// The folder browser: folder views, the ids below a folder, and revealing a
// folder in the file manager.
#include <filesystem>
#include <unordered_set>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/platform.hpp"
#include "lib/read_cache.hpp"
#include "lib/remembered.hpp"
#include "lib/settings.hpp"
#include "library/folder_listing.hpp"
#include "library/folder_paths.hpp"
#include "library/library_commands.hpp"
#include "library/records.hpp"

namespace orvanta::library {

namespace {

const char* const kNotInLibrary = "That folder isn't in your library";

// A crumb without a path gets a JSON null; it stands for the list of library folders.
Json crumb(const std::string& name, const std::optional<std::string>& path) {
  Json j = Json::object();
  j["name"] = name;
  j["path"] = path ? Json(*path) : Json(nullptr);
  return j;
}

// What a folder view shows, gathered under the db lock and written out after it.
struct FolderView {
  // Empty in the view that lists the library folders themselves.
  std::optional<std::string> path;
  std::string name;
  std::vector<std::pair<std::string, std::optional<std::string>>> crumbs;
  std::vector<FolderEntry> folders;
  std::vector<int64_t> song_ids;
  int64_t total_songs = 0;
};

// An estimate for the cache rather than an exact size: buffers are charged by capacity, and each
// crumb and entry gets a flat 64 bytes on top.
size_t view_bytes(const FolderView& v) {
  size_t n = sizeof(FolderView) + v.song_ids.capacity() * sizeof(int64_t) + v.name.capacity();
  for (const auto& [name, path] : v.crumbs) n += 64 + name.capacity() + (path ? path->capacity() : 0);
  for (const auto& e : v.folders) n += sizeof(FolderEntry) + e.path.capacity() + e.name.capacity() + 64;
  return n;
}

// The songs come in separately because the view, which may be shared through the cache, holds only
// their ids.
Json view_json(const FolderView& v, const std::vector<Song>& songs) {
  Json j = json_object(7);
  j["path"] = v.path ? Json(*v.path) : Json(nullptr);
  j["name"] = v.name;
  j["crumbs"] = Json::array();
  for (const auto& [name, path] : v.crumbs) j["crumbs"].push_back(crumb(name, path));
  j["folders"] = Json::array();
  for (const auto& e : v.folders) j["folders"].push_back(folder_entry_json(e));
  j["songs"] = songs_json(songs);
  j["totalSongs"] = v.total_songs;
  return j;
}

// Runs list_folder on every library folder just for its totals and a cover, then drops the
// listing. Without library folders the view is simply empty.
FolderView roots_view(db::Connection& conn, const std::vector<std::string>& folders) {
  FolderView v;
  v.name = "Folders";
  v.crumbs.emplace_back("Folders", std::nullopt);
  for (const std::string& folder : folders) {
    FolderContents listing = list_folder(conn, folder);
    FolderEntry e;
    e.path = folder;
    e.name = folder_display_name(folder);
    e.song_count = listing.total_songs;
    e.duration = listing.total_duration;
    // Sub-folders arrive sorted by lower-cased name, so the first one with a cover decides. Songs
    // lying directly in the library folder supply none.
    for (const auto& sub : listing.folders) {
      if (sub.artwork_path) {
        e.artwork_path = sub.artwork_path;
        break;
      }
    }
    e.is_library_folder = true;
    v.total_songs += e.song_count;
    v.folders.push_back(std::move(e));
  }
  return v;
}

// Throws when the target lies in no library folder, so the check comes before any listing. The
// first matching library folder becomes the root of the crumbs.
FolderView folder_view(db::Connection& conn, const std::vector<std::string>& folders, const std::string& target) {
  std::optional<size_t> root_index = library_root_of(target, folders);
  if (!root_index) throw AppError::msg(kNotInLibrary);
  const std::string& root = folders[*root_index];

  FolderView v;
  v.path = target;
  v.name = folder_display_name(target);
  // With a single library folder there is no list to go back to: a request without a path opens
  // that folder directly.
  if (folders.size() > 1) v.crumbs.emplace_back("Folders", std::nullopt);
  v.crumbs.emplace_back(folder_display_name(root), root);
  std::vector<std::string> root_parts = path_components(root);
  std::vector<std::string> parts = path_components(target);
  std::filesystem::path joined(root);
  // One crumb for each component past the root. Root /m/rock has three components ("/", "m",
  // "rock"), so target /m/rock/a/b starts at index 3 and adds /m/rock/a and /m/rock/a/b.
  for (size_t i = root_parts.size(); i < parts.size(); ++i) {
    joined /= parts[i];
    v.crumbs.emplace_back(parts[i], joined.string());
  }

  FolderContents listing = list_folder(conn, target);
  v.song_ids = std::move(listing.song_ids);
  v.folders = std::move(listing.folders);
  v.total_songs = listing.total_songs;
  return v;
}

}  // namespace

void register_folder_commands(commands::Registry& r) {
  r.add("folder", commands::remembered([](commands::Call& c) -> Json {
          std::optional<std::string> path = commands::arg_opt_path(c, "path");
          std::vector<std::string> folders = read_library_folders(c.app());
          std::shared_ptr<const FolderView> view;
          std::vector<Song> songs;
          {
            // The lock spans both the view and the song records, so the ids are resolved under the
            // same lock that they were listed under. It is released before the JSON is built.
            auto conn = c.app().db.lock();
            // The listing moves with the library only; the songs' records are read
            // again after a play or a rating.
            std::string key =
                "folder:" + Json(folders).dump() + ":" + (path ? Json(*path).dump() : std::string("null"));
            // The key carries the library folders because the roots, the crumbs and the
            // containment check depend on them. Dumping the path as JSON keeps a folder called
            // null, which is quoted, apart from a request without a path.
            view = cached_read<FolderView>(
                c.app().read_cache, *conn, key,
                [&](db::Connection& cn) {
                  // front() is reached only when there is exactly one library folder; with none or
                  // several, a request without a path gets the list of roots.
                  return (!path && folders.size() != 1) ? roots_view(cn, folders)
                                                        : folder_view(cn, folders, path ? *path : folders.front());
                },
                view_bytes, Reads::library_only());
            songs = songs_by_ids(*conn, view->song_ids);
          }
          return view_json(*view, songs);
        }));

  // Returns the ids of songs at every depth below the folder, in path order, where the folder view
  // lists only the direct ones.
  r.add("folder_songs", commands::remembered([](commands::Call& c) -> Json {
          std::string path = commands::arg_path(c, "path");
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
              // The condition is two ranges rather than one "not equal", because SQLite can serve
              // ranges from an index.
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
        }));

  // The path must lie in a library folder and exist as a directory before it is handed to the file
  // manager. No database lock is needed, as only the folder list and the disk are consulted.
  r.add("reveal_folder", [](commands::Call& c) -> Json {
    std::string path = commands::arg_path(c, "path");
    std::vector<std::string> folders = read_library_folders(c.app());
    if (!library_root_of(path, folders)) throw AppError::msg(kNotInLibrary);
    std::error_code ec;
    // With an error code the test reports failure instead of throwing, so a directory that can't
    // be examined gets the same message as one that is gone.
    if (!std::filesystem::is_directory(path, ec) || ec) throw AppError::msg("Folder not found");
    c.app().platform().reveal_in_file_manager(path);
    return nullptr;
  });
}

}  // namespace orvanta::library
