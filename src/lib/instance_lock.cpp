/*
 * Lets one process at a time use a data folder by holding a non-blocking exclusive flock on a file
 * there, which also stores the holder's pid as text for a refused start to report.
 */
#include "lib/instance_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>

#include "lib/app_error.hpp"

namespace orvanta {

namespace {

// Stops at the first non-digit, so "4312\n" gives "4312"; a failed read (n = -1) or an empty file
// gives "".
std::string read_holder(int fd) {
  char buf[32];
  ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  std::string out;
  for (ssize_t i = 0; i < n && std::isdigit(static_cast<unsigned char>(buf[i])); ++i) out += buf[i];
  return out;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::take(const std::filesystem::path& data_folder, std::string& holder) {
  std::filesystem::path file = data_folder / "instance.lock";
  UniqueFd lock(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) throw AppError::io(errno);
  const int fd = lock.get();
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    if (err == EWOULDBLOCK) {
      holder = read_holder(fd);
      return std::nullopt;
    }
    throw AppError::io(err);
  }
  std::string pid = std::to_string(::getpid()) + "\n";
  // Reached only with the lock held, so a refused start leaves the holder's id intact.
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, pid.data(), pid.size(), 0) != static_cast<ssize_t>(pid.size())) {
    // The lock holds without the id; a second start then names no process.
  }
  // The flock lasts only while this descriptor stays open, so the caller must keep the returned
  // object.
  return InstanceLock(std::move(lock));
}

std::string already_running_text(const std::string& holder) {
  return "Orvanta is already running (process " + (holder.empty() ? std::string("unknown") : holder) + ")";
}

}  // namespace orvanta
