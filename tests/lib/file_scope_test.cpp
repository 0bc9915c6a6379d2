#include "lib/file_scope.hpp"

#include <gtest/gtest.h>

#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace orvanta::shell {
namespace {

TEST(shell_path_within, ComparesWholeComponents) {
  struct Case {
    const char* path;
    const char* folder;
    bool inside;
  } cases[] = {
      {"/a/b/c.mp3", "/a/b", true}, {"/a/b", "/a/b", true},     {"/a/b/", "/a/b", true}, {"/a/b/c", "/a/b/", true},
      {"/a/bc", "/a/b", false},     {"/a/bc/d", "/a/b", false}, {"/a", "/a/b", false},   {"/a/b/../c", "/a/b", false},
      {"/x/y", "/", true},          {"/a/b", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(path_within(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}

class FileScopeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::write_file(dir / "music/song.mp3", "x");
    test::write_file(dir / "musicx/other.mp3", "x");
    test::write_file(dir / "secret.txt", "x");
    fs::create_symlink(dir / "secret.txt", dir / "music/escape.mp3");
    fs::create_symlink(dir / "music", dir / "linked");
  }
  test::TempDir dir;
  FileScope scope;
  std::string real(const std::string& name) { return fs::canonical(dir / name).string(); }
  // The resolved path as text ("" for nullopt), so failures print plainly.
  std::string resolved(const fs::path& p) { return scope.resolve(p).value_or("").string(); }
};

using shell_file_scope = FileScopeTest;

TEST_F(shell_file_scope, ResolvesInsideAndRefusesEscapes) {
  scope.allow(dir / "music");
  EXPECT_EQ(resolved(dir / "music/song.mp3"), real("music/song.mp3"));
  for (const std::string& outside :
       {dir.path().string() + "/music/../secret.txt", dir.path().string() + "/music/escape.mp3",
        dir.path().string() + "/musicx/other.mp3", dir.path().string() + "/secret.txt",
        std::string("music/song.mp3")}) {
    fs::path ignored;
    EXPECT_EQ(scope.classify(outside, ignored), FileScope::Access::Outside) << outside;
  }
}

TEST_F(shell_file_scope, TellsMissingInsideFromOutside) {
  scope.allow(dir / "music");
  fs::path out;
  EXPECT_EQ(scope.classify(dir / "music/none.mp3", out), FileScope::Access::Missing);
  EXPECT_EQ(scope.classify(dir / "music/song.mp3/below", out), FileScope::Access::Missing);
  EXPECT_EQ(scope.classify(dir / "music/../none.mp3", out), FileScope::Access::Outside);
  EXPECT_EQ(scope.classify(dir / "music/escape.mp3/../x", out), FileScope::Access::Outside);
}

TEST_F(shell_file_scope, SymlinkedFolderServesAndKeepsBothForms) {
  scope.allow(dir.path().string() + "/linked/");
  auto folders = scope.folders();
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(folders[0].string(), (dir / "linked").string());
  EXPECT_EQ(folders[1].string(), real("music"));
  EXPECT_EQ(resolved(dir / "linked/song.mp3"), real("music/song.mp3"));
  EXPECT_EQ(resolved(dir / "music/song.mp3"), real("music/song.mp3"));
  EXPECT_EQ(resolved(dir / "linked/escape.mp3"), "");
}

TEST_F(shell_file_scope, SingleFileServesItselfOnly) {
  test::write_file(dir / "pics/cover.png", "x");
  test::write_file(dir / "pics/other.png", "x");
  fs::create_symlink(dir / "pics/cover.png", dir / "pics/link.png");
  scope.allow_file(dir / "pics/link.png");  // granted by what it points to
  scope.allow_file(dir / "music");          // a folder is not a file: nothing granted
  scope.allow_file(dir / "pics/none.png");  // nor a missing path
  scope.allow_file("pics/other.png");       // nor a relative one
  EXPECT_EQ(resolved(dir / "pics/cover.png"), real("pics/cover.png"));
  EXPECT_EQ(resolved(dir / "pics/link.png"), real("pics/cover.png"));
  fs::path out;
  for (const char* outside : {"pics/other.png", "pics", "pics/cover.png/x", "music/song.mp3", "pics/none.png"})
    EXPECT_EQ(scope.classify(dir / outside, out), FileScope::Access::Outside) << outside;
  EXPECT_TRUE(scope.folders().empty());
}

}  // namespace
}  // namespace orvanta::shell
