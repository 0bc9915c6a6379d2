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
#include "lib/unique_fd.hpp"

namespace orvanta::exports {

namespace {

// copy_file_range reports these when it cannot serve the pair of files at all.
bool kernel_copy_unsupported(int err) {
  return err == EXDEV || err == ENOSYS || err == EOPNOTSUPP || err == EINVAL || err == EBADF || err == EPERM;
}

// The most one step of a copy moves before the stop request is looked at again. A
// song of one piece is copied whole, as a copy under way finishes before a cancel.
constexpr off_t kKernelChunk = off_t{8} << 20;
constexpr size_t kReadChunk = size_t{1} << 20;

void check_stop(const StopRequest& stop) {
  if (stop && stop()) throw CopyStopped{};
}

// Copies through the kernel; false when the kernel cannot (nothing written then).
bool copy_in_kernel(int in, int out, off_t size, const StopRequest& stop) {
  off_t done = 0;
  while (done < size) {
    if (done > 0) check_stop(stop);
    size_t want = static_cast<size_t>(std::min<off_t>(size - done, kKernelChunk));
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

void copy_by_reading(int in, int out, const StopRequest& stop) {
  std::vector<char> buf(kReadChunk);
  if (::lseek(in, 0, SEEK_SET) < 0 || ::lseek(out, 0, SEEK_SET) < 0 || ::ftruncate(out, 0) != 0)
    throw AppError::io(errno);
  for (bool first = true;; first = false) {
    if (!first) check_stop(stop);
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

void copy_file_fast(const std::filesystem::path& source, const std::filesystem::path& target, const StopRequest& stop) {
  // Looked at before anything is read: opening a FIFO for reading would wait for a writer.
  RegularFile in = open_regular_file(source.c_str());
  if (in.error) throw AppError::io(in.error);
  if (in.not_regular())
    throw AppError::io_text("the source path is neither a regular file nor a symlink to a regular file");
  const struct stat& st = in.st;

  // The old entry goes first, so that a link standing at the target is replaced, not followed.
  if (::unlink(target.c_str()) != 0 && errno != ENOENT) throw AppError::io(errno);
  UniqueFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out) throw AppError::io(errno);

  if (::ioctl(out.get(), FICLONE, in.fd.get()) != 0) {
    if (!copy_in_kernel(in.fd.get(), out.get(), st.st_size, stop)) copy_by_reading(in.fd.get(), out.get(), stop);
  }
  // FAT and similar drives refuse modes and attributes; the song is copied all the same.
  (void)::fchmod(out.get(), st.st_mode & 07777);
  copy_attributes(in.fd.get(), out.get());
  if (out.close() != 0) throw AppError::io(errno);
}

}  // namespace orvanta::exports
