/*
 * Stands in for a desktop when there is none: dialogs take their replies from a queue and the main
 * thread sleeps on a pipe. quit() and the signal handler each write one byte to that pipe, and
 * wait_until_quit ends when it reads one.
 */
#include "shell/headless_platform.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <string>

#include "lib/json_input.hpp"
#include "shell/drive_eject.hpp"

namespace orvanta::shell {

namespace {

// The pipe the signal handler writes to (only write() is safe in a handler).
std::atomic<int> g_signal_fd{-1};

extern "C" void on_stop_signal(int) {
  // write() may change errno, which the interrupted code could be about to read.
  int saved = errno;
  int fd = g_signal_fd.load();
  if (fd >= 0) {
    char c = 's';
    [[maybe_unused]] ssize_t r = ::write(fd, &c, 1);
  }
  errno = saved;
}

std::optional<Json> answers_from_environment() {
  const char* text = std::getenv("ORVANTA_DIALOG_ANSWERS");
  if (!text) return std::nullopt;
  // Says what is wrong: a text that is not JSON (or nests too deep) gets the
  // reader's reason, JSON of another kind the plain fact.
  std::string problem;
  Json parsed;
  try {
    parsed = parse_outside_json(text);
    if (!parsed.is_array()) problem = "is not a JSON array";
  } catch (const std::invalid_argument& e) {
    problem = "cannot be read (" + std::string(e.what()) + ")";
  }
  if (!problem.empty()) {
    std::cerr << "shell: ORVANTA_DIALOG_ANSWERS " << problem << "; every dialog is cancelled\n";
    return Json::array();
  }
  return parsed;
}

}  // namespace

HeadlessPlatform::HeadlessPlatform() : HeadlessPlatform(answers_from_environment()) {}

HeadlessPlatform::HeadlessPlatform(std::optional<Json> answers) {
  // An empty array still counts as a script: open and save then return null, while messages are
  // acknowledged.
  if (answers) {
    scripted_ = true;
    if (answers->is_array())
      for (auto& a : *answers) answers_.push_back(a);
  }
  // Non-blocking, so a write to a full pipe fails at once instead of hanging quit() or the signal
  // handler; the bytes already waiting are enough to wake the reader.
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
    wake_[0] = wake_[1] = -1;
    std::cerr << "shell: cannot make the quit pipe\n";
  }
}

HeadlessPlatform::~HeadlessPlatform() {
  // Withdraws the descriptor from the signal handler before it is closed, but only if it is still
  // this object's own.
  int expected = wake_[1];
  g_signal_fd.compare_exchange_strong(expected, -1);
  for (int fd : wake_)
    if (fd >= 0) ::close(fd);
}

Json HeadlessPlatform::next_answer() {
  std::lock_guard lk(m_);
  // A used-up script answers like a cancelled dialog.
  if (answers_.empty()) return nullptr;
  Json a = std::move(answers_.front());
  answers_.pop_front();
  return a;
}

Json HeadlessPlatform::dialog_open(const Json&) { return next_answer(); }

Json HeadlessPlatform::dialog_save(const Json&) { return next_answer(); }

Json HeadlessPlatform::dialog_message(const Json&) { return scripted_ ? Json(true) : Json(nullptr); }

std::optional<std::string> HeadlessPlatform::eject_drive(const std::string& mount_point) {
  return eject_with_udisks(mount_point);
}

void HeadlessPlatform::quit() {
  if (wake_[1] < 0) return;
  char c = 'q';
  // The byte stays in the pipe, so a quit() made before wait_until_quit starts still ends it.
  [[maybe_unused]] ssize_t r = ::write(wake_[1], &c, 1);
}

void HeadlessPlatform::wait_until_quit() {
  if (wake_[0] < 0) {
    ::pause();
    return;
  }
  // Stored before the handlers are installed, so the first signal already finds the pipe.
  g_signal_fd.store(wake_[1]);
  struct sigaction sa {};
  sa.sa_handler = on_stop_signal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  for (;;) {
    pollfd p{wake_[0], POLLIN, 0};
    int r = ::poll(&p, 1, -1);
    // poll() is interrupted even with SA_RESTART; the next round finds the byte the handler wrote.
    if (r < 0 && errno == EINTR) continue;
    char c;
    if (r > 0 && ::read(wake_[0], &c, 1) == 1) break;
    if (r < 0) break;
  }
  // A second Ctrl-C during shutdown ends the process the usual way.
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
}

}  // namespace orvanta::shell
