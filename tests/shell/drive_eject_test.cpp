// Ejecting a drive with udisks: finding the device of a mount folder, and the
// tool's answers (a stand-in udisksctl on PATH).
#include "shell/drive_eject.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "lib/app_error.hpp"
#include "support/test_support.hpp"

namespace orvanta::shell {
namespace {

// Lines in the format of /proc/self/mountinfo: the fifth field is the mount folder, with a space
// written as \040, and the device comes after the file system type that follows the lone dash. The
// number of optional fields before the dash varies from none to two, so the device cannot be found
// by a fixed position.
const char* kMountinfo =
    "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "80 22 8:17 / /media/me/USB\\040STICK rw,nosuid,nodev shared:40 - vfat /dev/sdb1 rw,uid=1000\n"
    "81 22 0:50 / /run/media/me/Cam rw - exfat /dev/sdc1 rw\n"
    "82 81 0:51 / /run/media/me/Cam rw shared:9 master:2 - vfat /dev/sdd1 rw\n"
    "90 22 0:60 / /tmp/fs rw - tmpfs tmpfs rw\n"
    "broken line\n";

// The caller passes the real folder name. The table's escapes are decoded before comparing, so the
// escaped spelling finds nothing. The broken line is skipped without an error.
TEST(MountedDevice, Table) {
  struct Case {
    const char* mount;
    const char* device;  // nullptr: none
  } cases[] = {
      {"/media/me/USB STICK", "/dev/sdb1"},
      {"/run/media/me/Cam", "/dev/sdd1"},  // the last mount on a folder is the one in view
      {"/tmp/fs", "tmpfs"},
      {"/media/me/Other", nullptr},
      {"/media/me/USB\\040STICK", nullptr},
  };
  for (const auto& c : cases) {
    auto d = mounted_device(kMountinfo, c.mount);
    if (!c.device)
      EXPECT_FALSE(d) << c.mount;
    else
      EXPECT_EQ(d.value_or("(none)"), c.device) << c.mount;
  }
}

// Puts a folder at the front of PATH so that a script there is found before any real udisksctl,
// and restores PATH afterwards.
class FakeUdisks : public ::testing::Test {
 protected:
  void SetUp() override {
    old_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (dir_.path().string() + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", old_path_.c_str(), 1); }

  // The script appends its arguments to a log before it runs the given body, so the log shows
  // every call in order, including failed ones.
  void tool(const std::string& body) {
    auto p = dir_ / "udisksctl";
    test::write_file(p, "#!/bin/sh\necho \"$@\" >> '" + (dir_ / "log").string() + "'\n" + body);
    ::chmod(p.c_str(), 0755);
  }
  std::string log() { return test::read_file(dir_ / "log"); }

  test::TempDir dir_;
  std::string old_path_;
};

TEST_F(FakeUdisks, UnmountsThenPowersOff) {
  tool("exit 0\n");
  EXPECT_EQ(eject_block_device("/dev/sdb1"), std::nullopt);
  EXPECT_EQ(log(), "unmount --block-device /dev/sdb1\npower-off --block-device /dev/sdb1\n");
}

TEST_F(FakeUdisks, AnUnmountRefusalIsTheReason) {
  tool("echo '  Error unmounting /dev/sdb1: target is busy  ' >&2\nexit 1\n");
  // The reason is what the tool wrote to stderr, with the outer spaces and line end trimmed.
  EXPECT_EQ(eject_block_device("/dev/sdb1"), "Error unmounting /dev/sdb1: target is busy");
  // Power-off must not be tried while the drive is still mounted.
  EXPECT_EQ(log(), "unmount --block-device /dev/sdb1\n");
}

TEST_F(FakeUdisks, ADriveThatStaysPoweredOnceUnmountedCountsAsEjected) {
  // Only the power-off step fails; the unmount before it exits with 0.
  tool("[ \"$1\" = power-off ] && { echo 'no power control' >&2; exit 1; }\nexit 0\n");
  EXPECT_EQ(eject_block_device("/dev/sdb1"), std::nullopt);
}

TEST_F(FakeUdisks, AMissingToolIsAnIoError) {
  ::setenv("PATH", dir_.path().c_str(), 1);
  // A tool that cannot be started is thrown as an error, while a refusal by the tool is returned
  // as text. PATH now holds only the empty folder, so the lookup fails.
  try {
    eject_block_device("/dev/sdb1");
    FAIL() << "no error";
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Io);
    EXPECT_EQ(e.text(), "No such file or directory (os error 2)");
  }
}

TEST(EjectWithUdisks, AFolderWithNothingMountedIsNotEjected) {
  test::TempDir dir;
  // Uses the system's real mount table, in which a fresh temporary folder is not a mount point.
  EXPECT_EQ(eject_with_udisks(dir.path().string()), "Nothing is mounted there");
}

}  // namespace
}  // namespace orvanta::shell
