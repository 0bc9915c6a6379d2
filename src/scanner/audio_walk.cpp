#include "scanner/audio_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/jobs.hpp"
#include "scanner/path_rules.hpp"
#include "tags/save_leftovers.hpp"

namespace fs = std::filesystem;

namespace orvanta::scanner {

namespace {

struct Entry {
  std::string name;
  unsigned char type;
};

// Reads one directory's entries and closes it before any recursion, so deep
// trees never hold many open directories.
bool list_dir(const std::string& dir, std::vector<Entry>& out) {
  DIR* d = ::opendir(dir.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    out.push_back({std::string(name), e->d_type});
  }
  ::closedir(d);
  return true;
}

// `dir / name` as std::filesystem::path joins them: no second "/" after one
// the folder already ends with.
std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  std::string p;
  p.reserve(dir.size() + 1 + name.size());
  p = dir;
  if (p.back() != '/') p += '/';
  p += name;
  return p;
}

// Paths as byte strings: a std::filesystem::path per file would also keep a
// list of its components. Audio files whose paths the system would refuse go
// to `too_long` (when given) instead.
void walk(const std::string& dir, std::vector<std::string>& out, std::vector<std::string>* too_long,
          const std::stop_token& stop) {
  if (stop.stop_requested()) throw JobStopped{};
  std::vector<Entry> entries;
  if (!list_dir(dir, entries)) return;
  for (const Entry& e : entries) {
    bool leftover = tags::is_save_leftover_name(e.name);
    if (is_hidden_name(e.name) && !leftover) continue;
    unsigned char type = e.type;
    if (type == DT_REG && !leftover && !is_audio_name(e.name)) continue;
    std::string p = join(dir, e.name);
    if (!leftover && !fits_system_path(p)) {
      // Nothing can be opened by this path, not even to ask for its type: an
      // entry the file system did not type counts by its name. A folder could
      // not be listed anyway, as before.
      bool audio = (type == DT_REG || type == DT_UNKNOWN) && is_audio_name(e.name);
      if (audio && too_long) too_long->push_back(std::move(p));
      continue;
    }
    if (type == DT_UNKNOWN) {
      struct stat st {};
      if (::lstat(p.c_str(), &st) != 0) continue;
      type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_LNK;
    }
    if (leftover) {
      // The copy of a tag save that was killed midway (saves and walks both hold scan_lock).
      if (type == DT_REG) ::unlink(p.c_str());
      continue;
    }
    if (type == DT_DIR) {
      walk(p, out, too_long, stop);
    } else if (type == DT_REG && is_audio_name(e.name)) {
      out.push_back(std::move(p));
    }
  }
}

// The audio files under one folder as byte strings.
std::vector<std::string> collect_audio_paths(const fs::path& folder, std::vector<std::string>* too_long,
                                             const std::stop_token& stop) {
  std::vector<std::string> out;
  auto parts = path_components(folder.native());
  if (!parts.empty() && parts.back() != ".." && is_hidden_name(parts.back())) return out;
  if (!is_directory_followed(folder)) return out;
  walk(folder.native(), out, too_long, stop);
  return out;
}

}  // namespace

bool is_directory_followed(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::vector<fs::path> collect_audio_files(const fs::path& folder, std::vector<std::string>* too_long,
                                          std::stop_token stop) {
  std::vector<std::string> paths = collect_audio_paths(folder, too_long, stop);
  return std::vector<fs::path>(std::make_move_iterator(paths.begin()), std::make_move_iterator(paths.end()));
}

std::vector<std::string> discover_audio_files(const std::vector<std::string>& folders,
                                              std::vector<std::string>* too_long, std::stop_token stop) {
  std::vector<std::string> out;
  for (const std::string& f : folders) {
    if (!is_directory_followed(f)) continue;
    auto files = collect_audio_paths(f, too_long, stop);
    if (out.empty()) {
      out = std::move(files);
    } else {
      out.insert(out.end(), std::make_move_iterator(files.begin()), std::make_move_iterator(files.end()));
    }
  }
  return out;
}

}  // namespace orvanta::scanner
