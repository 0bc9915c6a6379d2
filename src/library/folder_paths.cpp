/*
 * Splits path texts into components and compares them one by one, without reading the disk, so
 * that /music does not count as leading /music2. Since ".." is not resolved here, library_root_of
 * refuses such paths before it compares anything. folder_prefix and folder_prefix_end work as a
 * pair: their results are the inclusive start and exclusive end of an SQL range over stored paths.
 */
#include "library/folder_paths.hpp"

namespace orvanta::library {

std::vector<std::string> path_components(const std::string& path) {
  std::vector<std::string> out;
  if (!path.empty() && path.front() == '/') out.emplace_back("/");
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string name = path.substr(i, j - i);
    // A leading "." of a relative path stays, as the path's first component.
    if (!name.empty() && (name != "." || (out.empty() && i == 0))) out.push_back(std::move(name));
    i = j + 1;
  }
  return out;
}

bool has_parent_component(const std::string& path) {
  for (const auto& c : path_components(path))
    if (c == "..") return true;
  return false;
}

std::optional<size_t> library_root_of(const std::string& path, const std::vector<std::string>& folders) {
  if (has_parent_component(path)) return std::nullopt;
  std::vector<std::string> parts = path_components(path);
  for (size_t i = 0; i < folders.size(); ++i) {
    std::vector<std::string> root = path_components(folders[i]);
    // An empty folder text has no components and would otherwise lead every path.
    if (root.empty() || root.size() > parts.size()) continue;
    bool leads = true;
    for (size_t k = 0; k < root.size() && leads; ++k) leads = root[k] == parts[k];
    if (leads) return i;
  }
  return std::nullopt;
}

std::string folder_display_name(const std::string& path) {
  std::vector<std::string> parts = path_components(path);
  if (parts.empty()) return path;
  const std::string& last = parts.back();
  if (last == "/" || last == "." || last == "..") return path;
  return last;
}

std::string folder_prefix(const std::string& path) {
  std::string p = path;
  while (!p.empty() && p.back() == '/') p.pop_back();
  return p + "/";
}

std::string folder_prefix_end(const std::string& prefix) {
  std::string end = prefix;
  // The prefix must not be empty. For example "/m/a/" becomes "/m/a0", which sorts after "/m/a/b"
  // but is no longer below the folder.
  end.back() = '0';  // '/' + 1
  return end;
}

}  // namespace orvanta::library
