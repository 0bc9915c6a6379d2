#pragma once
// The committed audio fixtures and small helpers to lay out a library folder.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace orvanta::test {

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(ORVANTA_SOURCE_DIR) / "tests/fixtures/audio" / name;
}

// Copies a fixture to `to`, creating its folders.
inline void copy_fixture(const std::string& name, const std::filesystem::path& to) {
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(fixture(name), to, std::filesystem::copy_options::overwrite_existing);
}

// A copy of a fixture at a path of exactly `bytes` bytes, longer than the system
// takes (4096 and up), under `root` in folders short enough to be made by path.
// The file is made, and removed again when this ends, through its folder's
// descriptor, as its own path cannot be opened.
class LongPathFile {
 public:
  LongPathFile(const std::string& name, const std::filesystem::path& root, size_t bytes) {
    constexpr size_t kNameBytes = 100;
    folder_ = root.string();
    const size_t folder_bytes = bytes - 1 - kNameBytes;
    while (folder_.size() < folder_bytes) {
      size_t left = folder_bytes - folder_.size();  // for "/" and a name, again and again
      size_t part = left - 1 <= 200 ? left - 1 : (left - 201 < 2 ? 150 : 200);
      folder_ += "/" + std::string(part, 'f');
    }
    std::filesystem::create_directories(folder_);
    file_ = std::string(kNameBytes - 4, 'n') + name.substr(name.size() - 4);
    std::ifstream in(fixture(name), std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int dir = ::open(folder_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    int fd = dir < 0 ? -1 : ::openat(dir, file_.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
    if (fd >= 0) ::close(fd);
    if (dir >= 0) ::close(dir);
    if (!ok) throw std::runtime_error("cannot make the long path's file");
  }
  ~LongPathFile() {
    int dir = ::open(folder_.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
    if (dir < 0) return;
    ::unlinkat(dir, file_.c_str(), 0);
    ::close(dir);
  }
  LongPathFile(const LongPathFile&) = delete;
  LongPathFile& operator=(const LongPathFile&) = delete;

  std::string path() const { return folder_ + "/" + file_; }
  const std::string& folder() const { return folder_; }

 private:
  std::string folder_, file_;
};

}  // namespace orvanta::test
