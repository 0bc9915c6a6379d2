#include "tags/safe_replace.hpp"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <memory>
#include <mutex>
#include <random>

#include "lib/app_error.hpp"
#include "tags/save_leftovers.hpp"

namespace orvanta::tags {

namespace fs = std::filesystem;

namespace {

std::mutex fault_mutex;
std::function<void(const std::string&)> fault_hook;

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string random_suffix() {
  static std::atomic<uint64_t> counter{0};
  std::random_device rd;
  uint64_t v = (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
  static const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string s;
  for (size_t i = 0; i < kSaveCopyTagLength; ++i) {
    s += digits[v % 36];
    v /= 36;
  }
  return s;
}

void copy_contents(int from, int to, off_t size) {
  off_t done = 0;
  while (done < size) {
    ssize_t n = ::sendfile(to, from, nullptr, static_cast<size_t>(size - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw AppError::io(errno);
    }
    if (n == 0) break;  // the file shrank meanwhile
    done += n;
  }
}

void flush_file(const std::string& path) {
  Fd f;
  f.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (f.fd < 0 || ::fsync(f.fd) != 0) throw AppError::io(errno);
}

}  // namespace

void set_replace_fault_for_tests(std::function<void(const std::string&)> fault) {
  std::lock_guard lk(fault_mutex);
  fault_hook = std::move(fault);
}

void replace_via_copy(const fs::path& target_in, const std::function<void(const std::string&)>& edit) {
  std::error_code ec;
  fs::path target = fs::canonical(target_in, ec);
  if (ec) throw AppError::io(ec);

  Fd src;
  src.fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (src.fd < 0) throw AppError::io(errno);
  struct stat st {};
  if (::fstat(src.fd, &st) != 0) throw AppError::io(errno);
  if (!S_ISREG(st.st_mode)) throw AppError::io_text("not a regular file");

  std::string name = target.filename().string();
  auto dot = name.rfind('.');
  std::string ext = (dot == std::string::npos || dot == 0) ? "" : name.substr(dot);
  fs::path copy;
  Fd dst;
  for (int attempt = 0; attempt < 20 && dst.fd < 0; ++attempt) {
    copy = target.parent_path() / save_copy_name(random_suffix(), ext);
    dst.fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (dst.fd < 0 && errno != EEXIST) throw AppError::io(errno);
  }
  if (dst.fd < 0) throw AppError::io(EEXIST);

  bool keep = false;
  auto cleanup = std::unique_ptr<void, std::function<void(void*)>>(reinterpret_cast<void*>(1), [&](void*) {
    if (!keep) ::unlink(copy.c_str());
  });

  copy_contents(src.fd, dst.fd, st.st_size);
  if (::fchmod(dst.fd, st.st_mode & 07777) != 0) throw AppError::io(errno);
  if (::fchown(dst.fd, st.st_uid, st.st_gid) != 0) {
    // Only the owner's group may differ for a user who is not root; the mode still holds.
  }
  if (::close(dst.fd) != 0) {
    dst.fd = -1;
    throw AppError::io(errno);
  }
  dst.fd = -1;

  edit(copy.string());
  {
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard lk(fault_mutex);
      hook = fault_hook;
    }
    if (hook) hook(copy.string());
  }
  flush_file(copy.string());
  if (::rename(copy.c_str(), target.c_str()) != 0) throw AppError::io(errno);
  keep = true;
  Fd dir;
  dir.fd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir.fd >= 0) ::fsync(dir.fd);
}

}  // namespace orvanta::tags
