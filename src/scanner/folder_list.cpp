/*
 * Works out new folder lists from the current one as plain values; saving them is left to the
 * caller.
 */
#include "scanner/folder_list.hpp"

#include <algorithm>

#include "scanner/path_rules.hpp"

namespace orvanta::scanner {

std::vector<std::string> list_with_music_folder(const std::vector<std::string>& current, const std::string& path) {
  std::vector<std::string> out{path};
  for (const auto& f : current) {
    if (folder_contains(path, f) || folder_contains(f, path)) continue;
    out.push_back(f);
  }
  return out;
}

AddPlan plan_added_folders(const std::vector<std::string>& current, const std::vector<std::string>& dirs) {
  AddPlan plan;
  plan.list = current;
  for (const auto& d : dirs) {
    // Checked against the growing list, not the old one: adding /m and then /m/x puts /m in added
    // and /m/x in already_included.
    bool inside =
        std::any_of(plan.list.begin(), plan.list.end(), [&](const std::string& f) { return folder_contains(f, d); });
    if (inside) {
      plan.already_included.push_back(d);
      continue;
    }
    // Must be asked before the erase, which may remove the front. With /a/x and /b listed, adding
    // /a gives /a, /b; adding /c gives /a/x, /b, /c.
    bool first_inside = !plan.list.empty() && folder_contains(d, plan.list.front());
    plan.list.erase(
        std::remove_if(plan.list.begin(), plan.list.end(), [&](const std::string& f) { return folder_contains(d, f); }),
        plan.list.end());
    if (first_inside) {
      plan.list.insert(plan.list.begin(), d);
    } else {
      plan.list.push_back(d);
    }
    plan.added.push_back(d);
  }
  return plan;
}

std::vector<std::string> list_without(const std::vector<std::string>& current, const std::string& path) {
  std::vector<std::string> out;
  for (const auto& f : current) {
    if (!same_folder(f, path)) out.push_back(f);
  }
  return out;
}

}  // namespace orvanta::scanner
