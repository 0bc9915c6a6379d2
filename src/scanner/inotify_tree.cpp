#include "scanner/inotify_tree.hpp"

#include <dirent.h>
#include <errno.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "lib/app_error.hpp"
#include "scanner/path_rules.hpp"

namespace orvanta::scanner {

namespace {

constexpr uint32_t kMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_FROM |
                           IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;
// A lookout needs only what makes or moves in a name, and its folder's own end.
// Added to what the folder's watch may already carry for a tree.
constexpr uint32_t kLookoutMask = IN_CREATE | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_MASK_ADD;

bool below(const std::string& path, const std::string& dir) {
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

std::string join(const std::string& dir, const char* name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
  return out;
}

bool stat_dir(const std::string& path, struct stat& st) {
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

struct Parent {
  std::string dir;   // empty when none is there
  std::string next;  // the name below it on the way to the path
};

// The deepest folder above the path that is a directory now (links followed).
Parent nearest_existing_parent(const std::string& path) {
  namespace fs = std::filesystem;
  fs::path p = fs::path(path).lexically_normal();
  if (!p.has_filename() && p.has_relative_path()) p = p.parent_path();  // "/a/b/" as "/a/b"
  for (;;) {
    fs::path parent = p.parent_path();
    if (parent.empty() || parent == p) return {};
    struct stat st {};
    if (stat_dir(parent.native(), st)) return {parent.native(), p.filename().native()};
    p = std::move(parent);
  }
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
  Root fresh;
  fresh.path = root;
  roots_.push_back(std::move(fresh));
  if (arm(roots_.back()) == Armed::Failed) {
    int err = errno;
    roots_.pop_back();
    throw AppError::msg(os_error_text(err));
  }
}

size_t InotifyTree::roots_watched() const {
  size_t n = 0;
  for (const Root& r : roots_) n += r.wd >= 0 ? 1 : 0;
  return n;
}

bool InotifyTree::is_lookout(int wd) const {
  for (const Root& r : roots_) {
    if (r.lookout == wd) return true;
  }
  return false;
}

void InotifyTree::end_lookout(Root& root) {
  int wd = root.lookout;
  if (wd < 0) return;
  root.lookout = -1;
  root.next.clear();
  // The same folder may be watched for another root, or be part of a tree.
  if (!is_lookout(wd) && !by_wd_.count(wd)) inotify_rm_watch(fd_.get(), wd);
}

InotifyTree::Armed InotifyTree::arm(Root& root) {
  // A folder made between a look and a watch is looked for again; each round
  // goes one folder deeper, so the rounds are bounded by the path's depth.
  for (int round = 0; round < 256; ++round) {
    struct stat st {};
    if (stat_dir(root.path, st)) {
      if (!add_one(root.path, true)) {
        if (errno == ENOENT || errno == ENOTDIR) continue;  // gone again meanwhile
        return Armed::Failed;
      }
      root.wd = by_path_[root.path];
      root.dev = st.st_dev;
      root.ino = st.st_ino;
      end_lookout(root);
      add_below(root.path);
      return Armed::Watched;
    }
    Parent parent = nearest_existing_parent(root.path);
    if (parent.dir.empty()) return Armed::Away;
    int wd = inotify_add_watch(fd_.get(), parent.dir.c_str(), kLookoutMask);
    if (wd < 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;
      return Armed::Away;  // looked for again at the next mount change or rescan
    }
    if (wd != root.lookout) {
      end_lookout(root);
      root.lookout = wd;
    }
    root.next = parent.next;
    if (nearest_existing_parent(root.path).dir == parent.dir) {
      struct stat again {};
      if (!stat_dir(root.path, again)) return Armed::Away;
    }
  }
  return Armed::Away;
}

void InotifyTree::lose(Root& root) {
  drop_subtree(root.path);
  root.wd = -1;
}

void InotifyTree::arm_due(Changes& out) {
  for (Root& r : roots_) {
    if (!r.due) continue;
    r.due = false;
    if (r.wd >= 0) continue;
    if (arm(r) == Armed::Watched) out.overflow = true;
  }
}

void InotifyTree::recheck_roots(Changes& out) {
  for (Root& r : roots_) {
    const bool was_watched = r.wd >= 0;
    if (was_watched) {
      struct stat st {};
      if (stat_dir(r.path, st) && st.st_dev == r.dev && st.st_ino == r.ino) continue;
      lose(r);
    }
    if (arm(r) == Armed::Watched) {
      out.overflow = true;  // back, or another folder under its path: the scan looks
    } else if (was_watched) {
      out.paths.push_back(r.path);  // gone: its songs are missing
    }
  }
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
    by_path_.erase(by_wd_[wd]);
    by_wd_.erase(wd);
    if (!is_lookout(wd)) inotify_rm_watch(fd_.get(), wd);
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
    const bool self = ev->len == 0 || ev->name[0] == '\0';
    for (Root& r : roots_) {
      if (r.lookout != ev->wd) continue;
      // The parent a root is looked out for from: the next folder on the way
      // made or moved in, or the parent itself gone.
      if (ev->mask & IN_IGNORED) r.lookout = -1;
      if (self || r.next == ev->name) r.due = true;
    }
    auto it = by_wd_.find(ev->wd);
    if (it == by_wd_.end()) continue;
    const std::string dir = it->second;
    Root* root = nullptr;
    for (Root& r : roots_) {
      if (r.wd == ev->wd) root = &r;
    }
    if (ev->mask & IN_IGNORED) {
      by_path_.erase(dir);
      by_wd_.erase(it);
      if (root) {
        lose(*root);
        root->due = true;
      }
      continue;
    }
    if (self) {
      // The watched folder itself was deleted or moved: its path is gone. A
      // library folder is also gone when its drive is unmounted (the folders
      // below it go with it, under its path); it is looked out for until it is back.
      if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) out.paths.push_back(dir);
      if (root && (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT))) {
        if (ev->mask & IN_UNMOUNT) out.paths.push_back(dir);
        lose(*root);
        root->due = true;
      }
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
  arm_due(out);
}

}  // namespace orvanta::scanner
