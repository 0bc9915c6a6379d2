/*
 * Duplicates the target's bytes, mode and ownership into a newly created file in the same folder,
 * runs the caller's edit on that file by path, then syncs it and renames it into place. Sharing
 * the folder matters because rename cannot cross file systems. A scope guard unlinks the copy if
 * anything throws before the rename has succeeded. The mutex guards the test hook alone, so saves
 * do not wait for one another's copying or editing.
 */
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
#include "lib/file_name_bytes.hpp"
#include "lib/unique_fd.hpp"
#include "tags/save_leftovers.hpp"

namespace orvanta::tags {

namespace fs = std::filesystem;

namespace {

std::mutex fault_mutex;
std::function<void(const std::string&)> fault_hook;

// Digits come out least significant first: a value of 37 gives "11" and then eight zeros. The
// counter varies the value even if random_device repeats itself.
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

// With a null offset sendfile advances both descriptors' own positions, so a short transfer
// resumes where it stopped.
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

// fsync works on the file, not the descriptor, so this also flushes what the edit wrote through
// its own handle.
void flush_file(const std::string& path) {
  UniqueFd f(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!f || ::fsync(f.get()) != 0) throw AppError::io(errno);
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

  RegularFile src = open_regular_file(target.c_str());
  if (src.error) throw AppError::io(src.error);
  if (src.not_regular()) throw AppError::io_text("not a regular file");
  const struct stat& st = src.st;

  std::string name = target.filename().string();
  auto dot = name.rfind('.');
  // A leading dot starts a hidden name, not an extension: ".cover" gives "", "song.flac" gives
  // ".flac".
  std::string ext = (dot == std::string::npos || dot == 0) ? "" : name.substr(dot);
  // The copy's name keeps as much of the extension as a file name's bytes allow.
  ext = std::string(name_within(ext, save_copy_name(random_suffix(), "").size()));
  fs::path copy;
  UniqueFd dst;
  for (int attempt = 0; attempt < 20 && !dst; ++attempt) {
    copy = target.parent_path() / save_copy_name(random_suffix(), ext);
    dst.reset(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!dst && errno != EEXIST) throw AppError::io(errno);
  }
  if (!dst) throw AppError::io(EEXIST);

  bool keep = false;
  // The pointer is a dummy; it is non-null because unique_ptr skips its deleter for null.
  auto cleanup = std::unique_ptr<void, std::function<void(void*)>>(reinterpret_cast<void*>(1), [&](void*) {
    if (!keep) ::unlink(copy.c_str());
  });

  copy_contents(src.fd.get(), dst.get(), st.st_size);
  if (::fchmod(dst.get(), st.st_mode & 07777) != 0) throw AppError::io(errno);
  if (::fchown(dst.get(), st.st_uid, st.st_gid) != 0) {
    // Only the owner's group may differ for a user who is not root; the mode still holds.
  }
  if (dst.close() != 0) throw AppError::io(errno);

  edit(copy.string());
  {
    // Calling the hook outside the lock lets it set or clear the hook without deadlock.
    std::function<void(const std::string&)> hook;
    {
      std::lock_guard lk(fault_mutex);
      hook = fault_hook;
    }
    if (hook) hook(copy.string());
  }
  // Synced before the rename, or a crash could leave the target's name on unwritten data.
  flush_file(copy.string());
  if (::rename(copy.c_str(), target.c_str()) != 0) throw AppError::io(errno);
  keep = true;
  // Syncing the folder makes the rename itself durable.
  UniqueFd dir(::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) ::fsync(dir.get());
}

}  // namespace orvanta::tags
