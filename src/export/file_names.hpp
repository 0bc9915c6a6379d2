#pragma once
// The naming rules of an export and of the clipboard copy: safe single file-name
// components, the numbered target names, the .m3u playlist text, the size text
// of the space message, and the removable drive that holds a folder.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/records.hpp"

namespace orvanta::exports {

using library::ExportEntry;

// A safe single file-name component: no control characters, no `"*/:<>?\|`,
// single spaces, no leading full stops, at most 120 characters and 255 bytes;
// "Untitled" when nothing is left.
std::string sanitize_file_name(std::string_view text);

// One target name per song, same order: "01 - Title.mp3", numbered from 1 with at
// least two digits, the source's extension kept, at most 120 characters, unique
// within the list ("01 - A (2).mp3"). The title is cut (between code points)
// further where the name's partial file would not fit in 255 bytes.
std::vector<std::string> export_file_names(const std::vector<ExportEntry>& songs);

// ".<name>.partial", the file a song is copied into before it takes its name.
std::string partial_file_name(const std::string& name);

// "<folder name>.m3u", the folder's name cut where the whole would pass 255 bytes.
std::string playlist_file_name(const std::string& folder_name);

// The playlist text over the first min(both sizes) songs: "#EXTM3U", then per song
// "#EXTINF:<seconds>,<artist> - <title>" and its file name, each line ending in "\n".
std::string write_m3u(const std::vector<ExportEntry>& songs, const std::vector<std::string>& names);

// "512 KB", "734 MB", "2.3 GB" (units of 1000).
std::string size_text(uint64_t bytes);

// A drive mounted in a removable-media folder: /media/<user>/<name> or
// /run/media/<user>/<name>.
struct RemovableVolume {
  std::string name;                   // the mount folder's name (invalid UTF-8 replaced)
  std::filesystem::path mount_point;  // the removable-media folder joined with the name
};

// The removable volume whose folder holds `path` (compared by path components,
// nothing resolved), for the given user name.
std::optional<RemovableVolume> removable_volume(const std::filesystem::path& path, std::string_view user);

// The same for the user running the program.
std::optional<RemovableVolume> removable_volume(const std::filesystem::path& path);

}  // namespace orvanta::exports
