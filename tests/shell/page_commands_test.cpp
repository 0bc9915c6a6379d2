// The contract between the page and the core: every command name the page's
// sources call (ui/src, where only the command client and the bridge call
// `invoke`) is in the command table or among the shell's own commands, so a
// command renamed on one side fails here instead of in the user's hands.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "app/command_table.hpp"
#include "shell/shell_commands.hpp"

namespace orvanta::shell {
namespace {

namespace fs = std::filesystem;

// The command names called with a literal name: `invoke("name"`, also with a
// type argument (`invoke<number>("name"`) and across lines.
std::set<std::string> invoked_names(const std::string& source) {
  static const std::regex call(R"(\binvoke\s*(?:<[^<>()]*>)?\s*\(\s*"([^"]*)\")");
  std::set<std::string> names;
  for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it) names.insert((*it)[1]);
  return names;
}

// Every name the page's TypeScript sources call, with the file that calls it.
std::map<std::string, std::string> page_command_names() {
  std::map<std::string, std::string> found;
  const fs::path root = fs::path(ORVANTA_SOURCE_DIR) / "ui/src";
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".ts" && ext != ".tsx")) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    for (const std::string& name : invoked_names(text.str()))
      found.emplace(name, fs::relative(entry.path(), root).string());
  }
  return found;
}

TEST(shell_page_commands, ReadsTheNamesOfLiteralInvokeCalls) {
  struct Case {
    const char* source;
    std::set<std::string> names;
  } cases[] = {
      {R"(getSettings: (): Result<Settings> => invoke("get_settings"),)", {"get_settings"}},
      {R"(const id = await invoke<number>("plugin:event|listen", { event });)", {"plugin:event|listen"}},
      {"songs: (sort) =>\n    invoke(\n      \"list_songs\",\n      { sort }),", {"list_songs"}},
      {R"(invoke("a_one"); invoke ( "b_two" , {}))", {"a_one", "b_two"}},
      {R"(export async function invoke<T = unknown>(command: string, args = {}) {)", {}},
      {R"(reinvoke("not_this"); invoke_later("nor_this"); invoke(name))", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(invoked_names(c.source), c.names) << c.source;
}

TEST(shell_page_commands, EveryCommandThePageCallsIsOneTheCoreAnswers) {
  const auto names = page_command_names();
  // The reading found the client and the bridge (a changed call style would otherwise pass empty).
  ASSERT_TRUE(names.count("get_settings")) << "the command client was not read";
  ASSERT_TRUE(names.count("plugin:event|listen")) << "the bridge was not read";
  EXPECT_GT(names.size(), 60u);
  for (const auto& [name, file] : names) {
    const bool known = commands::registry().find(name) != nullptr || capability_allows(name);
    EXPECT_TRUE(known) << "ui/src/" << file << " calls \"" << name << "\", which the core does not answer";
  }
}

}  // namespace
}  // namespace orvanta::shell
