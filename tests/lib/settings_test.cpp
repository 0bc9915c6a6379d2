/*
 * Checks how stored settings rows are read back and what the settings commands answer, store and
 * announce. The table cases write raw rows, then compare the whole get_settings answer as text, so
 * the order of its keys counts too. The other tests call a command and look at its answer, the
 * store or the event log. Every test builds its own TestApp, so nothing carries over.
 */
#include "lib/settings.hpp"

#include <gtest/gtest.h>

#include "support/test_support.hpp"

using namespace orvanta;

namespace {

struct StoredCase {
  std::vector<std::pair<std::string, std::string>> rows;
  const char* expected;  // the Settings JSON
};

class SettingsFallbacks : public ::testing::TestWithParam<StoredCase> {};

TEST_P(SettingsFallbacks, ReadForgivingly) {
  test::TestApp app;
  {
    // The inner block gives the connection back before get_settings reads the same database.
    auto conn = app.state().db.lock();
    for (auto& [k, v] : GetParam().rows) set_setting(*conn, k, v);
  }
  auto [ok, value] = app.call("get_settings");
  ASSERT_TRUE(ok) << value;
  EXPECT_EQ(value.dump(), GetParam().expected);
}

// An empty list "[]" is a valid answer, so music_folder "/m" is ignored; "not json" and "[1, 2]"
// are no list of strings, so "/m" is used. Only the exact text "false" turns a flag off: "False"
// and "0" leave it true.
INSTANTIATE_TEST_SUITE_P(
    Table, SettingsFallbacks,
    ::testing::Values(
        StoredCase{
            {},
            R"({"musicFolder":null,"folders":[],"watchEnabled":true,"scanning":false,"composerFallback":true,"cleanupPatterns":[]})"},
        StoredCase{
            {{"library_folders", "[]"}, {"music_folder", "/m"}},
            R"({"musicFolder":null,"folders":[],"watchEnabled":true,"scanning":false,"composerFallback":true,"cleanupPatterns":[]})"},
        StoredCase{
            {{"library_folders", "not json"}, {"music_folder", "/m"}},
            R"({"musicFolder":"/m","folders":["/m"],"watchEnabled":true,"scanning":false,"composerFallback":true,"cleanupPatterns":[]})"},
        StoredCase{
            {{"library_folders", "[1, 2]"}, {"music_folder", "/m"}},
            R"({"musicFolder":"/m","folders":["/m"],"watchEnabled":true,"scanning":false,"composerFallback":true,"cleanupPatterns":[]})"},
        StoredCase{
            {{"library_folders", R"(["/b", "/a"])"}, {"music_folder", "/m"}},
            R"({"musicFolder":"/b","folders":["/b","/a"],"watchEnabled":true,"scanning":false,"composerFallback":true,"cleanupPatterns":[]})"},
        StoredCase{
            {{"composer_fallback", "False"}, {"watch_enabled", "0"}},
            R"({"musicFolder":null,"folders":[],"watchEnabled":true,"scanning":false,"composerFallback":true,"cleanupPatterns":[]})"},
        StoredCase{
            {{"composer_fallback", "false"}, {"watch_enabled", "false"}, {"cleanup_patterns", "{\"a\":1}"}},
            R"({"musicFolder":null,"folders":[],"watchEnabled":false,"scanning":false,"composerFallback":false,"cleanupPatterns":[]})"}));

TEST(SettingsCommands, CleanupPatternsAreStoredUnchanged) {
  test::TestApp app;
  auto [ok, value] = app.call("set_cleanup_patterns", {{"patterns", {" spaced ", "", "dup", "dup"}}});
  ASSERT_TRUE(ok) << value;
  EXPECT_EQ(value["cleanupPatterns"], Json({" spaced ", "", "dup", "dup"}));
  // Read from the store as well, since the answer alone could echo the argument.
  EXPECT_EQ(read_cleanup_patterns(app.state()), (std::vector<std::string>{" spaced ", "", "dup", "dup"}));
}

TEST(SettingsCommands, ComposerFallbackWritesEvenWhenUnchangedAndAnnouncesIt) {
  test::TestApp app;
  // The second round sends the value already stored and must still send an event, so the count
  // ends at 2.
  for (int i = 0; i < 2; ++i) {
    auto [ok, value] = app.call("set_composer_fallback", {{"enabled", false}});
    ASSERT_TRUE(ok) << value;
    EXPECT_EQ(value["composerFallback"], false);
  }
  EXPECT_EQ(app.events().count("library-changed"), 2u);
  auto conn = app.state().db.lock();
  EXPECT_EQ(get_setting(*conn, "composer_fallback"), "false");
}

TEST(SettingsCommands, ScanningReflectsTheFlag) {
  test::TestApp app;
  // No scan runs here; the flag alone decides the answer.
  app.state().jobs.state(kLibraryScanJob).running = true;
  EXPECT_EQ(app.call("get_settings").second["scanning"], true);
}

}  // namespace
