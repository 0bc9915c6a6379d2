// The library file at start-up and on the way out: a library.db that cannot be
// written stops start-up with a plain message, the way out folds the write-ahead
// log back and removes it, one data folder takes one program, and a full disk
// is named as such.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>

#include "app/setup.hpp"
#include "lib/database.hpp"
#include "lib/db.hpp"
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

// SQLite words a full disk as "database or disk is full"; a database that reached
// its page limit fails the same way, and every way a write reaches SQLite names it.
TEST(lib_library_file, AFullDiskIsNamedAsSuch) {
  TempDir dir;
  db::Connection conn((dir.path() / "full.db").string());
  conn.exec("CREATE TABLE t (b BLOB)");
  {
    auto st = conn.prepare("PRAGMA page_count");
    st.step();
    conn.exec("PRAGMA max_page_count = " + std::to_string(st.get_i64(0)));
  }
  const std::pair<const char*, std::function<void()>> writes[] = {
      {"statement", [&] { conn.prepare("INSERT INTO t VALUES (zeroblob(100000))").exec(); }},
      {"bound statement",
       [&] { conn.prepare("INSERT INTO t VALUES (?1)").bind_values(std::string(100000, 'x')).exec(); }},
      {"script", [&] { conn.exec("INSERT INTO t VALUES (zeroblob(100000)); INSERT INTO t VALUES (1)"); }},
  };
  for (const auto& [name, write] : writes) {
    try {
      write();
      ADD_FAILURE() << name << ": written";
    } catch (const AppError& e) {
      EXPECT_EQ(e.text(), "The disk holding the library is full") << name;
      EXPECT_EQ(e.kind(), AppError::Kind::Sql) << name;
    }
  }
  // Other failures keep SQLite's words.
  try {
    conn.exec("INSERT INTO nowhere VALUES (1)");
    ADD_FAILURE() << "written";
  } catch (const AppError& e) {
    EXPECT_EQ(e.text(), "no such table: nowhere");
  }

  // A command's answer says the same.
  test::TestApp app;
  {
    auto c = app.state().db.lock();
    auto st = c->prepare("PRAGMA page_count");
    st.step();
    c->exec("PRAGMA max_page_count = " + std::to_string(st.get_i64(0)));
  }
  Json err;
  for (int i = 0; i < 100 && err.is_null(); ++i) {
    auto [ok, answer] = app.call("new_playlist", {{"name", std::string(900, 'p')}, {"kind", "normal"}});
    if (!ok) err = answer;
  }
  EXPECT_EQ(err, "The disk holding the library is full");
}

}  // namespace
}  // namespace orvanta
