// The library file at start-up and on the way out: a library.db that cannot be
// written stops start-up with a plain message, the way out folds the write-ahead
// log back and removes it, and one data folder takes one program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "app/setup.hpp"
#include "lib/database.hpp"
#include "lib/file_scope.hpp"
#include "lib/instance_lock.hpp"
#include "support/test_support.hpp"

namespace orvanta {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

constexpr uid_t kNobody = 65534;

// Permissions do not bind root: a root test run goes on as an ordinary user.
void become_ordinary_user() {
  if (::geteuid() != 0) return;
  if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) std::_Exit(5);
}

// The death test's child runs the test again from its start, with a folder of its
// own, and ends without destructors: it removes that folder itself.
[[noreturn]] void end_child(const TempDir& dir, int code) {
  std::error_code ec;
  fs::remove_all(dir.path(), ec);
  std::_Exit(code);
}

void hand_to_ordinary_user(const fs::path& top) {
  if (::geteuid() != 0) return;
  ASSERT_EQ(::chown(top.c_str(), kNobody, kNobody), 0);
  for (const auto& e : fs::recursive_directory_iterator(top))
    ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
}

TEST(lib_library_file, AReadOnlyLibraryFileStopsStartUpWithAPlainMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  AppFolders folders{dir / "data", dir / "cache"};
  fs::create_directories(folders.data);
  {
    db::Connection conn = open_database((folders.data / "library.db").string());
    migrate_database(conn);
  }
  fs::permissions(folders.data / "library.db", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  hand_to_ordinary_user(dir.path());

  EXPECT_EXIT(
      {
        become_ordinary_user();
        test::RecordingEvents events;
        test::FakePlatform platform;
        FileScope scope;
        try {
          setup_app(folders, {&events, &platform, &scope});
        } catch (const std::exception& e) {
          std::cerr << e.what() << std::endl;
          end_child(dir, 3);
        }
        end_child(dir, 0);
      },
      ::testing::ExitedWithCode(3), "the library file .*library.db is read-only");
}

TEST(lib_library_file, TheWayOutRemovesTheWriteAheadLog) {
  TempDir dir;
  AppFolders folders{dir / "data", dir / "cache"};
  test::RecordingEvents events;
  test::FakePlatform platform;
  FileScope scope;
  auto state = setup_app(folders, {&events, &platform, &scope});
  state->db.lock()->exec("INSERT INTO settings(key, value) VALUES ('k', 'v')");
  ASSERT_TRUE(fs::exists(folders.data / "library.db-wal"));
  shut_down_app(*state);
  EXPECT_FALSE(fs::exists(folders.data / "library.db-wal"));
  db::Connection again = open_database((folders.data / "library.db").string());
  auto st = again.prepare("SELECT value FROM settings WHERE key = 'k'");
  ASSERT_TRUE(st.step());
}

TEST(lib_library_file, OneDataFolderTakesOneProgram) {
  TempDir dir;
  std::string holder;
  auto first = InstanceLock::take(dir.path(), holder);
  ASSERT_TRUE(first.has_value());
  auto second = InstanceLock::take(dir.path(), holder);
  EXPECT_FALSE(second.has_value());
  EXPECT_EQ(holder, std::to_string(::getpid()));
  EXPECT_EQ(already_running_text(holder), "Orvanta is already running (process " + std::to_string(::getpid()) + ")");
  first.reset();
  EXPECT_TRUE(InstanceLock::take(dir.path(), holder).has_value());
}

}  // namespace
}  // namespace orvanta
