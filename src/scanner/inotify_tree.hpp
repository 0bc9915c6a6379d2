#pragma once
// Recursive inotify watches over folder trees, kept to the scan's rules: the
// root is followed when it is a symbolic link, nothing below is; hidden folders
// are not watched. New and moved-in folders get watches, renamed folders keep
// theirs under their new path, folders moved out lose theirs.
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

  // Watches a library folder and every non-hidden folder below it. Throws
  // AppError(Msg) when the folder itself cannot be watched.
  void add_root(const std::string& root);

  struct Changes {
    std::vector<std::string> paths;
    bool overflow = false;
  };
  // Handles one buffer of events read from fd().
  void process(const char* buf, size_t len, Changes& out);

  size_t watch_count() const { return by_wd_.size(); }

 private:
  bool add_one(const std::string& dir, bool follow);
  void add_below(const std::string& dir);
  void rename_subtree(const std::string& from, const std::string& to);
  void drop_subtree(const std::string& dir);

  UniqueFd fd_;
  std::unordered_map<int, std::string> by_wd_;
  std::unordered_map<std::string, int> by_path_;
};

}  // namespace orvanta::scanner
