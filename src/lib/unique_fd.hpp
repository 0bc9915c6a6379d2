#pragma once
// The one owner of a file descriptor: closed when its owner goes, exactly once;
// and the non-blocking open of a file that must be a regular one.
#include <sys/stat.h>

#include <utility>

namespace orvanta {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int release() { return std::exchange(fd_, -1); }
  // Closes the one held (if any) and holds `fd`.
  void reset(int fd = -1);
  // Closes now and reports the close's own outcome, 0 or -1 with errno set: some
  // filesystems report a late write error only here.
  int close();

 private:
  int fd_ = -1;
};

// A file opened for reading only when it is a regular file. The open never
// blocks: a FIFO or a device carrying the name is opened non-blocking, seen for
// what it is and closed again. Symbolic links on the way are followed, or with
// Links::Refuse refused (error ELOOP): no component of the path may be one.
struct RegularFile {
  UniqueFd fd;        // open when the path names a regular file
  struct stat st {};  // its status
  int error = 0;      // the system's error number when it could not be opened or looked at
  // Neither open nor an error: the path names something else (a folder, a FIFO, a device).
  bool not_regular() const { return !fd && error == 0; }
};
enum class Links { Follow, Refuse };
RegularFile open_regular_file(const char* path, Links links = Links::Follow);

}  // namespace orvanta
