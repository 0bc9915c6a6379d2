#include "scanner/inotify_tree.hpp"

#include <dirent.h>
#include <errno.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "lib/app_error.hpp"
#include "scanner/path_rules.hpp"

namespace orvanta::scanner {

namespace {

constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM |
                           IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

bool below(const std::string& path, const std::string& dir) {
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

std::string join(const std::string& dir, const char* name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

}  // namespace

InotifyTree::InotifyTree() {
  fd_.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!fd_) throw AppError::msg(os_error_text(errno));
}

bool InotifyTree::add_one(const std::string& dir, bool follow) {
  uint32_t mask = kMask | IN_ONLYDIR | (follow ? 0 : IN_DONT_FOLLOW);
  int wd = inotify_add_watch(fd_.get(), dir.c_str(), mask);
  if (wd < 0) return false;
  auto old = by_wd_.find(wd);
  if (old != by_wd_.end()) by_path_.erase(old->second);  // the same folder reached again
  by_wd_[wd] = dir;
  by_path_[dir] = wd;
  return true;
}

void InotifyTree::add_below(const std::string& dir) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  std::vector<std::string> subdirs;
  while (dirent* e = ::readdir(d)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 || is_hidden_name(e->d_name)) continue;
    std::string p = join(dir, e->d_name);
    bool is_dir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN) {
      struct stat st {};
      is_dir = ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (is_dir) subdirs.push_back(std::move(p));
  }
  ::closedir(d);
  for (const auto& s : subdirs) {
    if (add_one(s, false)) add_below(s);
  }
}

void InotifyTree::add_root(const std::string& root) {
  auto parts = path_components(root);
  if (!parts.empty() && parts.back() != ".." && is_hidden_name(parts.back())) return;  // the scan reads nothing there
  if (!add_one(root, true)) throw AppError::msg(os_error_text(errno));
  add_below(root);
}

void InotifyTree::rename_subtree(const std::string& from, const std::string& to) {
  std::vector<std::pair<int, std::string>> moved;
  for (const auto& [wd, path] : by_wd_) {
    if (path == from || below(path, from)) moved.emplace_back(wd, to + path.substr(from.size()));
  }
  for (auto& [wd, path] : moved) {
    by_path_.erase(by_wd_[wd]);
    by_wd_[wd] = path;
    by_path_[path] = wd;
  }
}

void InotifyTree::drop_subtree(const std::string& dir) {
  std::vector<int> gone;
  for (const auto& [wd, path] : by_wd_) {
    if (path == dir || below(path, dir)) gone.push_back(wd);
  }
  for (int wd : gone) {
    inotify_rm_watch(fd_.get(), wd);
    by_path_.erase(by_wd_[wd]);
    by_wd_.erase(wd);
  }
}

void InotifyTree::process(const char* buf, size_t len, Changes& out) {
  std::unordered_map<uint32_t, std::string> moved_from;  // cookie -> old folder path
  size_t i = 0;
  while (i + sizeof(inotify_event) <= len) {
    const auto* ev = reinterpret_cast<const inotify_event*>(buf + i);
    i += sizeof(inotify_event) + ev->len;
    if (ev->mask & IN_Q_OVERFLOW) {
      out.overflow = true;
      continue;
    }
    auto it = by_wd_.find(ev->wd);
    if (it == by_wd_.end()) continue;
    const std::string dir = it->second;
    if (ev->mask & IN_IGNORED) {
      by_path_.erase(dir);
      by_wd_.erase(it);
      continue;
    }
    if (ev->len == 0 || ev->name[0] == '\0') {
      // The watched folder itself was deleted or moved: its path is gone.
      if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) out.paths.push_back(dir);
      continue;
    }
    const std::string path = join(dir, ev->name);
    const bool is_dir = ev->mask & IN_ISDIR;
    if (is_hidden_name(ev->name)) {
      // Moved out of sight: the folder is no longer part of the library.
      if (is_dir && (ev->mask & IN_MOVED_TO)) {
        auto from = moved_from.find(ev->cookie);
        if (from != moved_from.end()) {
          drop_subtree(from->second);
          moved_from.erase(from);
        }
      }
      continue;
    }
    out.paths.push_back(path);
    if (!is_dir) continue;
    if (ev->mask & IN_CREATE) {
      if (add_one(path, false)) add_below(path);
    } else if (ev->mask & IN_MOVED_FROM) {
      moved_from[ev->cookie] = path;
    } else if (ev->mask & IN_MOVED_TO) {
      auto from = moved_from.find(ev->cookie);
      if (from != moved_from.end()) {
        rename_subtree(from->second, path);
        moved_from.erase(from);
      } else if (add_one(path, false)) {
        add_below(path);
      }
    }
  }
  // Folders moved out of the watched trees.
  for (const auto& [cookie, path] : moved_from) drop_subtree(path);
}

}  // namespace orvanta::scanner
