/*
 * Ejects the drive behind a mount point by looking its device up in the kernel's mount table, then
 * running udisksctl to unmount it and power it off. An empty optional means success and a string
 * is the error text, while failing to start or wait for the tool throws AppError.
 */
#include "shell/drive_eject.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "lib/app_error.hpp"
#include "lib/text.hpp"
#include "lib/unique_fd.hpp"

extern char** environ;

namespace orvanta::shell {

namespace {

// mountinfo writes space, tab, newline and backslash in a path as \ooo.
std::string unescape_octal(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // The first digit stops at 3 so that the value fits one byte; "\040" becomes 4 * 8 = 32, a
    // space. Any other backslash is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
        s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// The views point into line, so they must not outlive its text.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t b = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

std::string trimmed(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

struct ToolResult {
  int status = -1;  // the exit status, or -1 when the tool did not exit normally
  std::string errors;
};

// Runs a tool found on PATH and waits for it; its error output is captured.
ToolResult run_tool(const std::vector<std::string>& args) {
  int pipe_fds[2];
  // Close-on-exec keeps the tool from inheriting both pipe ends; only the copy made on descriptor
  // 2 survives into it.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw AppError::io(errno);
  UniqueFd errors_in(pipe_fds[0]), errors_out(pipe_fds[1]);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errors_out.get(), 2);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp returns the error number instead of setting errno, so err is kept until the
  // actions are destroyed.
  int err = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  errors_out.reset();  // the tool holds the only writing end: its exit ends the reads
  if (err != 0) throw AppError::io(err);
  ToolResult r;
  char buf[4096];
  for (;;) {
    ssize_t n = ::read(errors_in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past 64 KiB the output is still read but dropped: if reading stopped, the tool could block
    // on a full pipe and never exit. For the same reason waitpid comes only after the pipe has
    // ended.
    if (r.errors.size() < 65536) r.errors.append(buf, static_cast<size_t>(n));
  }
  errors_in.reset();
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) throw AppError::io(errno);
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.errors = trimmed(text::valid_utf8(r.errors));
  return r;
}

}  // namespace

// Goes through every line and lets a later match replace an earlier one, so with several mounts on
// the same point the last one listed wins.
std::optional<std::string> mounted_device(std::string_view mountinfo, const std::string& mount_point) {
  std::optional<std::string> found;
  size_t pos = 0;
  while (pos < mountinfo.size()) {
    size_t end = mountinfo.find('\n', pos);
    if (end == std::string_view::npos) end = mountinfo.size();
    auto f = fields_of(mountinfo.substr(pos, end - pos));
    pos = end + 1;
    // id parent major:minor root mount-point options [optional fields] - type source super-options
    if (f.size() < 10 || unescape_octal(f[4]) != mount_point) continue;
    // The number of optional fields varies, so the source is found from the lone "-": it stands
    // two places after it, past the filesystem type.
    for (size_t i = 6; i + 2 < f.size(); ++i) {
      if (f[i] == "-") {
        found = unescape_octal(f[i + 2]);
        break;
      }
    }
  }
  return found;
}

std::optional<std::string> eject_with_udisks(const std::string& mount_point) {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  auto device = mounted_device(text.str(), mount_point);
  // Sources that are not device nodes, such as "tmpfs", are turned away here before udisksctl is
  // run.
  if (!device || device->rfind("/dev/", 0) != 0) return "Nothing is mounted there";
  return eject_block_device(*device);
}

std::optional<std::string> eject_block_device(const std::string& device) {
  ToolResult unmount = run_tool({"udisksctl", "unmount", "--block-device", device});
  // A failed unmount ends the eject, so power is never cut on a mounted device. The text may be
  // empty if the tool wrote nothing, so callers must test the optional, not the string.
  if (unmount.status != 0) return unmount.errors;
  ToolResult off = run_tool({"udisksctl", "power-off", "--block-device", device});
  // A failed power-off is only logged, as the filesystem is already unmounted by then.
  if (off.status != 0) std::cerr << "shell: " << device << " is unmounted but stays powered: " << off.errors << "\n";
  return std::nullopt;
}

}  // namespace orvanta::shell
