#include "lib/file_scope.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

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

// What /asset serves is opened first and judged by what was opened, so a name
// swapped for a link to a file outside never serves that file: neither when the
// swap comes between the look at the name and the open, nor after the open.
class FileScopeSwapTest : public FileScopeTest {
 protected:
  void SetUp() override {
    FileScopeTest::SetUp();
    test::write_file(dir / "pics/cover.png", "inside");
    test::write_file(dir / "music/track.mp3", "inside");
    test::write_file(dir / "outside/cover.png", "outside");
    test::write_file(dir / "outside/track.mp3", "outside");
    scope.allow(dir / "music");
    scope.allow_file(dir / "pics/cover.png");  // a picture picked in the program's own dialog
  }
  // Puts a link to `target` in place of `name` in one rename, as an attacker would.
  void swap_for_link(const fs::path& name, const fs::path& target) {
    fs::path link = name.string() + ".swap";
    fs::create_symlink(target, link);
    fs::rename(link, name);
  }
  static std::string read_all(int fd) {
    std::string out(64, '\0');
    ssize_t n = ::pread(fd, out.data(), out.size(), 0);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
  }
};

using shell_file_scope_swap = FileScopeSwapTest;

TEST_F(shell_file_scope_swap, ANameSwappedBetweenTheCheckAndTheOpenIsNotServed) {
  struct Case {
    const char* name;     // the granted file
    const char* swapped;  // what is put in place of a link
    const char* target;   // where that link leads
  } cases[] = {
      {"pics/cover.png", "pics/cover.png", "outside/cover.png"},
      {"music/track.mp3", "music/track.mp3", "outside/track.mp3"},
      {"music/track.mp3", "music", "outside"},  // the folder above it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path moved = dir / (std::string(c.swapped) + ".kept");
    auto opened = scope.open_file(dir / c.name, [&] {
      fs::rename(dir / c.swapped, moved);
      swap_for_link(dir / c.swapped, dir / c.target);
    });
    EXPECT_NE(opened.access, FileScope::Access::Allowed);
    EXPECT_FALSE(opened.file.fd);
    // Put back for the next case.
    fs::remove(dir / c.swapped);
    fs::rename(moved, dir / c.swapped);
    EXPECT_EQ(scope.open_file(dir / c.name).access, FileScope::Access::Allowed);
  }
}

TEST_F(shell_file_scope_swap, AFileOpenedThenSwappedServesWhatWasOpened) {
  for (const char* name : {"pics/cover.png", "music/track.mp3"}) {
    SCOPED_TRACE(name);
    auto opened = scope.open_file(dir / name);
    ASSERT_EQ(opened.access, FileScope::Access::Allowed);
    ASSERT_TRUE(opened.file.fd);
    fs::rename(dir / name, dir / (std::string(name) + ".old"));
    swap_for_link(dir / name, dir / "outside" / fs::path(name).filename());
    EXPECT_EQ(read_all(opened.file.fd.get()), "inside");
    // And the name, now a link leading outside, is refused.
    EXPECT_EQ(scope.open_file(dir / name).access, FileScope::Access::Outside);
  }
}

TEST_F(shell_file_scope_swap, ADescriptorIsJudgedByTheFileItHolds) {
  struct Case {
    const char* opened;
    FileScope::Access access;
  } cases[] = {
      {"music/track.mp3", FileScope::Access::Allowed},   {"pics/cover.png", FileScope::Access::Allowed},
      {"outside/track.mp3", FileScope::Access::Outside}, {"secret.txt", FileScope::Access::Outside},
      {"music/escape.mp3", FileScope::Access::Outside},  // a link inside, opened through
      {"linked/song.mp3", FileScope::Access::Allowed},   // a linked folder, opened through
  };
  for (const auto& c : cases) {
    UniqueFd fd(::open((dir / c.opened).c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd) << c.opened;
    EXPECT_EQ(scope.judge(fd.get()), c.access) << c.opened;
  }
  // A file deleted after it was opened is judged by the path it had.
  UniqueFd inside(::open((dir / "music/song.mp3").c_str(), O_RDONLY | O_CLOEXEC));
  UniqueFd outside(::open((dir / "secret.txt").c_str(), O_RDONLY | O_CLOEXEC));
  fs::remove(dir / "music/song.mp3");
  fs::remove(dir / "secret.txt");
  EXPECT_EQ(scope.judge(inside.get()), FileScope::Access::Allowed);
  EXPECT_EQ(scope.judge(outside.get()), FileScope::Access::Outside);
}

}  // namespace
}  // namespace orvanta::shell
