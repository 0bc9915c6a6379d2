#pragma once
// The rules that change the library folder list: a new music folder, added
// folders, a removed folder. Folders are compared by path components; no folder
// of the list lies inside another after an add.
#include <string>
#include <vector>

namespace orvanta::scanner {

// `path` first, then the old folders that neither lie inside it nor contain it.
std::vector<std::string> list_with_music_folder(const std::vector<std::string>& current, const std::string& path);

struct AddPlan {
  std::vector<std::string> list;
  std::vector<std::string> added;
  std::vector<std::string> already_included;
};
// Adds existing directories in order: one inside a listed folder is already
// included; otherwise the folders inside it leave the list and it takes the
// first place when the music folder lay inside it, else the last.
AddPlan plan_added_folders(const std::vector<std::string>& current, const std::vector<std::string>& dirs);

// The list without the folders equal to `path` (folders inside it stay).
std::vector<std::string> list_without(const std::vector<std::string>& current, const std::string& path);

}  // namespace orvanta::scanner
