#include "shell/headless_platform.hpp"

#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "support/test_support.hpp"
#include "support/wait.hpp"

namespace orvanta::shell {
namespace {

TEST(shell_headless_platform, DialogsConsumeScriptedAnswersInOrder) {
  HeadlessPlatform p(Json::parse(R"(["/music", ["/a.mp3", "/b.mp3"], null, "/out.m3u"])"));
  EXPECT_EQ(p.dialog_open({{"directory", true}}), "/music");
  EXPECT_EQ(p.dialog_message({{"message", "hi"}}), true) << "messages consume no answer";
  EXPECT_EQ(p.dialog_open({{"multiple", true}}), Json::parse(R"(["/a.mp3", "/b.mp3"])"));
  EXPECT_TRUE(p.dialog_open({}).is_null());
  EXPECT_EQ(p.dialog_save({}), "/out.m3u");
  EXPECT_TRUE(p.dialog_save({}).is_null()) << "answers used up: cancelled";
}

TEST(shell_headless_platform, AnswersComeFromTheEnvironment) {
  // An answer list that cannot be used cancels every dialog, and the line on
  // standard error says what is wrong with it.
  const std::string deep = test::nested_arrays(600);
  struct Case {
    const char* env;  // nullptr: unset
    Json first_open;
    Json message;
    std::string said;
  } cases[] = {
      {nullptr, nullptr, nullptr, ""},
      {R"(["/x"])", "/x", true, ""},
      {"not json", nullptr, true, "shell: ORVANTA_DIALOG_ANSWERS cannot be read ("},
      {R"({"a": 1})", nullptr, true, "shell: ORVANTA_DIALOG_ANSWERS is not a JSON array; every dialog is cancelled\n"},
      {deep.c_str(), nullptr, true,
       "shell: ORVANTA_DIALOG_ANSWERS cannot be read (nested deeper than 512 levels); every dialog is cancelled\n"},
  };
  for (const auto& c : cases) {
    if (c.env) {
      ::setenv("ORVANTA_DIALOG_ANSWERS", c.env, 1);
    } else {
      ::unsetenv("ORVANTA_DIALOG_ANSWERS");
    }
    testing::internal::CaptureStderr();
    HeadlessPlatform p;
    std::string said = testing::internal::GetCapturedStderr();
    std::string name = c.env ? std::string(c.env).substr(0, 20) : "unset";
    EXPECT_EQ(said.substr(0, c.said.size()), c.said) << name;
    EXPECT_EQ(said.empty(), c.said.empty()) << name;
    EXPECT_EQ(p.dialog_open({}), c.first_open) << name;
    EXPECT_TRUE(p.dialog_open({}).is_null());
    EXPECT_EQ(p.dialog_message({}), c.message) << name;
  }
  ::unsetenv("ORVANTA_DIALOG_ANSWERS");
}

// Whether a thread of this process sits in poll() now: the kernel shows the
// system call a blocked thread is in as the first number of its `syscall` file.
bool blocked_in_poll(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return false;
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

TEST(shell_headless_platform, QuitEndsTheWait) {
  // The wait runs on a thread of its own, so a wait that never ends fails the
  // test after a bound instead of hanging it. The thread shares what it uses,
  // so a stuck one can be left behind safely.
  struct Waiting {
    HeadlessPlatform platform{std::nullopt};
    std::promise<pid_t> started;
    std::promise<void> ended;
  };
  for (bool quit_first : {true, false}) {
    auto w = std::make_shared<Waiting>();
    w->platform.build_tray([](const std::string&) {});
    w->platform.toggle_mini_window();
    std::future<pid_t> started = w->started.get_future();
    std::future<void> ended = w->ended.get_future();
    if (quit_first) w->platform.quit();
    std::thread waiter([w] {
      w->started.set_value(static_cast<pid_t>(::syscall(SYS_gettid)));
      w->platform.wait_until_quit();
      w->ended.set_value();
    });
    if (!quit_first) {
      // Quits once the waiter is blocked in its wait.
      const pid_t tid = started.get();
      EXPECT_TRUE(test::wait_until([&] { return blocked_in_poll(tid); })) << "the waiter never blocked";
      w->platform.quit();
    }
    if (ended.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      ADD_FAILURE() << "the wait did not end, quit " << (quit_first ? "before" : "during") << " the wait";
      waiter.detach();
      return;
    }
    waiter.join();
  }
}

}  // namespace
}  // namespace orvanta::shell
