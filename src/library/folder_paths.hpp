#pragma once
// Path rules of the folder browser: components, containment in a library
// folder, display names and the SQL range of a folder's paths.
#include <optional>
#include <string>
#include <vector>

namespace orvanta::library {

// Components of a path text: "/" for the root, then each name; empty names and
// "." are skipped, ".." is kept.
std::vector<std::string> path_components(const std::string& path);

// True when the path has a ".." component.
bool has_parent_component(const std::string& path);

// Index of the first library folder whose components lead the path's
// components. A path with ".." lies in no library folder.
std::optional<size_t> library_root_of(const std::string& path, const std::vector<std::string>& folders);

// The last component when it is a normal name, otherwise the whole path.
std::string folder_display_name(const std::string& path);

// The folder's text without trailing "/" followed by one "/".
std::string folder_prefix(const std::string& path);
// The first text after every text that begins with the prefix (its final "/" raised to "0").
std::string folder_prefix_end(const std::string& prefix);

}  // namespace orvanta::library
