// The song copy: what it refuses before reading, and a stop request between pieces.
#include "export/file_copy.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <filesystem>

#include "lib/app_error.hpp"
#include "lib/unique_fd.hpp"
#include "support/test_support.hpp"

namespace orvanta::exports {
namespace {

namespace fs = std::filesystem;

// Whether the folder's filesystem clones a file in one step (then no piece is
// copied and a stop request is never asked).
bool clones_files(const fs::path& dir) {
  test::write_file(dir / "probe", "probe");
  UniqueFd in(::open((dir / "probe").c_str(), O_RDONLY | O_CLOEXEC));
  UniqueFd out(::open((dir / "probe-clone").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  return in && out && ::ioctl(out.get(), FICLONE, in.get()) == 0;
}

TEST(FileCopy, AStopRequestEndsTheCopyBetweenPieces) {
  test::TempDir dir;
  if (clones_files(dir.path())) GTEST_SKIP() << "this filesystem clones files in one step";
  test::write_file(dir / "big", std::string(20 << 20, 'b'));
  int asked = 0;
  try {
    // Asked before each piece after the first: the second ask stops it after two.
    copy_file_fast(dir / "big", dir / "copy", [&] { return ++asked > 1; });
  } catch (const CopyStopped&) {
  }
  EXPECT_EQ(asked, 2);
  EXPECT_GT(fs::file_size(dir / "copy"), 0u);
  EXPECT_LT(fs::file_size(dir / "copy"), fs::file_size(dir / "big"));

  // Asked and never stopping, the copy is whole.
  asked = 0;
  copy_file_fast(dir / "big", dir / "copy", [&] { return ++asked < 0; });
  EXPECT_EQ(test::read_file(dir / "copy"), test::read_file(dir / "big"));
}

TEST(FileCopy, OnlyRegularFilesAreCopiedAndNothingWaitsForAWriter) {
  test::TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0644), 0);
  fs::create_directory(dir / "folder");
  for (const char* name : {"pipe", "folder"}) {
    try {
      copy_file_fast(dir / name, dir / "copy");
      ADD_FAILURE() << name << " was copied";
    } catch (const AppError& e) {
      EXPECT_EQ(e.text(), "the source path is neither a regular file nor a symlink to a regular file");
    }
    EXPECT_FALSE(fs::exists(dir / "copy"));
  }
}

}  // namespace
}  // namespace orvanta::exports
