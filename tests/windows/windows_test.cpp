/*
 * Runs window, app info and link commands by name and checks the returned JSON together with what
 * reached the platform object. Tests that inspect recorded calls go through TestApp and its fake
 * platform, while those that need a particular platform pass it to call_on, which looks the
 * command up in the registry and runs it. In both routes the result is a success flag with a JSON
 * value: null when a command has nothing to return, a string when it fails.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/command_table.hpp"
#include "lib/commands.hpp"
#include "shell/headless_platform.hpp"
#include "support/test_support.hpp"

using namespace orvanta;

namespace {

// The version as project() in CMakeLists.txt writes it.
std::string project_version() {
  // The source tree must be present when the test runs. If the file can't be opened, the text
  // stays empty, the search fails, and the placeholder makes the version comparison fail visibly.
  std::ifstream in(std::string(ORVANTA_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  // The match holds iterators into this string, so it needs a named variable that lives until m[1]
  // is copied out.
  std::string s = text.str();
  // The group stops at the first character that is neither digit nor dot: "VERSION 1.2.3
  // LANGUAGES" yields 1.2.3.
  if (!std::regex_search(s, m, std::regex(R"(project\(orvanta VERSION ([0-9.]+))"))) return "<no project version>";
  return m[1];
}

TEST(windows_commands, ShowAndToggleReachThePlatformAndResolveToNull) {
  test::TestApp app;
  auto shown = app.call("show_main_window");
  auto toggled = app.call("toggle_mini_player");
  auto again = app.call("toggle_mini_player");
  EXPECT_TRUE(shown.first);
  EXPECT_TRUE(shown.second.is_null());
  EXPECT_TRUE(toggled.first && again.first);
  EXPECT_TRUE(toggled.second.is_null());
  EXPECT_EQ(app.platform().shown, 1);
  EXPECT_EQ(app.platform().mini_toggles, 2);
}

TEST(windows_commands, AppInfoGivesNameThenVersion) {
  test::TestApp app;
  auto [ok, value] = app.call("app_info");
  ASSERT_TRUE(ok);
  // Comparing the dumped text instead of parsed JSON also pins the key order.
  EXPECT_EQ(value.dump(), R"({"name":"Orvanta","version":")" + project_version() + R"("})");
}

struct LinkCase {
  const char* name;
  const char* args;
  bool ok;
  const char* opened;  // the address handed to the platform, or "" for none
  const char* rejection;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LinkCase.
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class windows_developer_links : public ::testing::TestWithParam<LinkCase> {};

TEST_P(windows_developer_links, OpensOnlyTheTwoKnownKinds) {
  const LinkCase& p = GetParam();
  test::TestApp app;
  auto [ok, value] = app.call("open_developer_link", Json::parse(p.args));
  EXPECT_EQ(ok, p.ok);
  if (p.ok) {
    EXPECT_TRUE(value.is_null());
    // ASSERT stops the test here, since indexing an empty list below would be undefined.
    ASSERT_EQ(app.platform().opened.size(), 1u);
    EXPECT_EQ(app.platform().opened[0], p.opened);
  } else {
    EXPECT_EQ(value.get<std::string>(), p.rejection);
    EXPECT_TRUE(app.platform().opened.empty());
  }
}

// Kinds match exactly, without case folding or trimming. A string of the wrong value gives
// "Unknown link", while an absent or non-string kind gives a message naming the argument. The case
// names become test name suffixes, so keep them unique and limited to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, windows_developer_links,
    ::testing::Values(
        LinkCase{"website", R"({"kind":"website"})", true, "https://brenmoor.com/orvanta", ""},
        LinkCase{"email", R"({"kind":"email"})", true, "mailto:hello@brenmoor.com?subject=Orvanta", ""},
        LinkCase{"capital_website", R"({"kind":"Website"})", false, "", "Unknown link"},
        LinkCase{"upper_email", R"({"kind":"EMAIL"})", false, "", "Unknown link"},
        LinkCase{"empty", R"({"kind":""})", false, "", "Unknown link"},
        LinkCase{"leading_blank", R"({"kind":" website"})", false, "", "Unknown link"},
        LinkCase{"missing", R"({})", false, "",
                 "invalid args `kind` for command `open_developer_link`: command open_developer_link missing "
                 "required key kind"},
        LinkCase{"not_a_string", R"({"kind":1})", false, "",
                 "invalid args `kind` for command `open_developer_link`: invalid type: integer `1`, expected a "
                 "string"}),
    [](const auto& test) { return std::string(test.param.name); });

// A desktop that fails: nothing can be started, the mini window cannot be built.
class FailingPlatform : public test::FakePlatform {
 public:
  void open_uri(const std::string&) override { throw AppError::io(2); }
  void toggle_mini_window() override { throw AppError::msg("Couldn't open the mini player: no display"); }
};

// Runs a command against an AppState wired to the given platform.
std::pair<bool, Json> call_on(Platform& platform, const std::string& name, const Json& args = Json::object()) {
  // Declared before the state so that they are destroyed after it: the state points to the events
  // and keeps its database in this directory.
  test::TempDir dir;
  test::RecordingEvents events;
  AppState state(dir / "library.db", dir / "artwork", db::Connection((dir / "library.db").string()),
                 Services{&events, &platform, nullptr});
  const commands::CommandDef* def = commands::registry().find(name);
  if (!def) return {false, commands::not_found(name)};
  commands::Call c{name, &args, "main", &state};
  auto out = commands::run_command(*def, c);
  return {out.ok, out.json()};
}

TEST(windows_commands, PlatformFailuresReachThePageAsTheirText) {
  FailingPlatform platform;
  auto open = call_on(platform, "open_developer_link", Json{{"kind", "website"}});
  EXPECT_FALSE(open.first);
  EXPECT_EQ(open.second, Json("No such file or directory (os error 2)"));
  auto mini = call_on(platform, "toggle_mini_player");
  EXPECT_FALSE(mini.first);
  EXPECT_EQ(mini.second, Json("Couldn't open the mini player: no display"));
}

TEST(windows_commands, HeadlessWindowCommandsChangeNothingAndSucceed) {
  shell::HeadlessPlatform headless(std::nullopt);
  // Each call builds a fresh AppState, so only the platform carries over to the second toggle.
  for (const char* name : {"show_main_window", "toggle_mini_player", "toggle_mini_player"}) {
    auto [ok, value] = call_on(headless, name);
    EXPECT_TRUE(ok) << name;
    EXPECT_TRUE(value.is_null()) << name;
  }
}

}  // namespace
