#include "shell/headless_platform.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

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
  struct Case {
    const char* env;  // nullptr: unset
    Json first_open;
    Json message;
  } cases[] = {
      {nullptr, nullptr, nullptr},
      {R"(["/x"])", "/x", true},
      {"not json", nullptr, true},
      {R"({"a": 1})", nullptr, true},
  };
  for (const auto& c : cases) {
    if (c.env) {
      ::setenv("ORVANTA_DIALOG_ANSWERS", c.env, 1);
    } else {
      ::unsetenv("ORVANTA_DIALOG_ANSWERS");
    }
    HeadlessPlatform p;
    EXPECT_EQ(p.dialog_open({}), c.first_open) << (c.env ? c.env : "unset");
    EXPECT_TRUE(p.dialog_open({}).is_null());
    EXPECT_EQ(p.dialog_message({}), c.message) << (c.env ? c.env : "unset");
  }
  ::unsetenv("ORVANTA_DIALOG_ANSWERS");
}

TEST(shell_headless_platform, QuitEndsTheWait) {
  HeadlessPlatform p(std::nullopt);
  p.build_tray([](const std::string&) {});
  p.toggle_mini_window();
  p.quit();
  p.wait_until_quit();  // returns at once: quit came first
  SUCCEED();
}

}  // namespace
}  // namespace orvanta::shell
