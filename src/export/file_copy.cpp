#include "export/file_copy.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "lib/app_error.hpp"

namespace orvanta::exports {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the close's own failure (late write errors on some filesystems).
  int close() {
    int r = ::close(fd_);
    fd_ = -1;
    return r;
  }

 private:
  int fd_;
};

// copy_file_range reports these when it cannot serve the pair of files at all.
bool kernel_copy_unsupported(int err) {
  return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL || err == EBADF || err == EPERM;
}

// Copies through the kernel; false when the kernel cannot (nothing written then).
bool copy_in_kernel(int in, int out, off_t size) {
  off_t done = 0;
  while (done < size) {
    size_t want = static_cast<size_t>(std::min<off_t>(size - done, off_t{1} << 30));
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done == 0 && kernel_copy_unsupported(errno)) return false;
      throw AppError::io(errno);
    }
    if (n == 0) break;  // the source got shorter meanwhile
    done += n;
  }
  return true;
}

void copy_by_reading(int in, int out) {
  std::vector<char> buf(1 << 20);
  if (::lseek(in, 0, SEEK_SET) < 0 || ::lseek(out, 0, SEEK_SET) < 0 || ::ftruncate(out, 0) != 0)
    throw AppError::io(errno);
  for (;;) {
    ssize_t r = ::read(in, buf.data(), buf.size());
    if (r < 0) {
      if (errno == EINTR) continue;
      throw AppError::io(errno);
    }
    if (r == 0) return;
    const char* p = buf.data();
    while (r > 0) {
      ssize_t w = ::write(out, p, static_cast<size_t>(r));
      if (w < 0) {
        if (errno == EINTR) continue;
        throw AppError::io(errno);
      }
      p += w;
      r -= w;
    }
  }
}

// Extended attributes the target's filesystem accepts; the others are left out.
void copy_attributes(int in, int out) {
  ssize_t len = ::flistxattr(in, nullptr, 0);
  if (len <= 0) return;
  std::vector<char> names(static_cast<size_t>(len));
  len = ::flistxattr(in, names.data(), names.size());
  if (len <= 0) return;
  std::vector<char> value;
  for (const char* name = names.data(); name < names.data() + len; name += std::strlen(name) + 1) {
    ssize_t size = ::fgetxattr(in, name, nullptr, 0);
    if (size < 0) continue;
    value.resize(static_cast<size_t>(size));
    size = ::fgetxattr(in, name, value.data(), value.size());
    if (size < 0) continue;
    (void)::fsetxattr(out, name, value.data(), static_cast<size_t>(size), 0);
  }
}

}  // namespace

void copy_file_fast(const std::filesystem::path& source, const std::filesystem::path& target) {
  Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) throw AppError::io(errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) throw AppError::io(errno);
  if (!S_ISREG(st.st_mode))
    throw AppError::io_text("the source path is neither a regular file nor a symlink to a regular file");

  // The old entry goes first, so that a link standing at the target is replaced, not followed.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) throw AppError::io(errno);
  Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (out.get() < 0) throw AppError::io(errno);

  if (::ioctl(out.get(), FICLONE, in.get()) != 0) {
    if (!copy_in_kernel(in.get(), out.get(), st.st_size)) copy_by_reading(in.get(), out.get());
  }
  // FAT and similar drives refuse modes and attributes; the song is copied all the same.
  (void)::fchmod(out.get(), st.st_mode & 07777);
  copy_attributes(in.get(), out.get());
  if (out.close() != 0) throw AppError::io(errno);
}

}  // namespace orvanta::exports
