#pragma once
// Recursive inotify watches over folder trees, kept to the scan's rules: the
// root is followed when it is a symbolic link, nothing below is; hidden folders
// are not watched. New and moved-in folders get watches, renamed folders keep
// theirs under their new path, folders moved out lose theirs.
//
// A library folder that is away (deleted, moved off, on a drive not mounted) is
// looked out for from its nearest existing parent folder, and watched again as
// soon as it is back.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "lib/unique_fd.hpp"

namespace orvanta::scanner {

class InotifyTree {
 public:
  InotifyTree();  // throws AppError(Msg) when inotify cannot be set up
  InotifyTree(const InotifyTree&) = delete;
  InotifyTree& operator=(const InotifyTree&) = delete;

  int fd() const { return fd_.get(); }

  // Watches a library folder and every non-hidden folder below it; a folder
  // that is not there is looked out for. Throws AppError(Msg) when a folder
  // that is there cannot be watched.
  void add_root(const std::string& root);

  struct Changes {
    std::vector<std::string> paths;
    // What changed is unknown: the kernel dropped events, or a library folder
    // came back after a time away.
    bool overflow = false;
  };
  // Handles one buffer of events read from fd(). A library folder that went
  // away is reported and looked out for; one that came back is watched again.
  void process(const char* buf, size_t len, Changes& out);

  // Looks at every library folder's path again, for changes no event tells of
  // (a drive mounted or unmounted, a linked folder pointed elsewhere): a folder
  // that is back is watched; one whose path leads to another folder now, or to
  // none, is reported and watched anew or looked out for.
  void recheck_roots(Changes& out);

  size_t watch_count() const { return by_wd_.size(); }
  // How many library folders are watched now (the others are away).
  size_t roots_watched() const;

 private:
  struct Root {
    std::string path;
    int wd = -1;  // its own watch; -1 while it is away
    dev_t dev = 0;
    ino_t ino = 0;     // the folder it was watched as
    int lookout = -1;  // while away: the watch on its nearest existing parent
    std::string next;  // the name below that parent on the way to it
    bool due = false;  // to be looked at again once the buffer is handled
  };
  enum class Armed { Watched, Away, Failed };

  bool add_one(const std::string& dir, bool follow);
  void add_below(const std::string& dir);
  void rename_subtree(const std::string& from, const std::string& to);
  void drop_subtree(const std::string& dir);

  // Watches the root when it is there (errno set on Failed), else looks out for it.
  Armed arm(Root& root);
  void lose(Root& root);
  void end_lookout(Root& root);
  bool is_lookout(int wd) const;
  // Re-arms the roots marked due; a root back from away counts as lost events.
  void arm_due(Changes& out);

  UniqueFd fd_;
  std::unordered_map<int, std::string> by_wd_;
  std::unordered_map<std::string, int> by_path_;
  std::vector<Root> roots_;
};

}  // namespace orvanta::scanner
