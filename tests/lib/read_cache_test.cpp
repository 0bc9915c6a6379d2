// The read cache: values kept per data version, dropped as soon as anything
// writes, by this connection or by another one.
#include <gtest/gtest.h>

#include "lib/database.hpp"
#include "lib/read_cache.hpp"
#include "support/test_support.hpp"

using namespace orvanta;

namespace {

std::shared_ptr<const int> boxed(int v) { return std::make_shared<const int>(v); }

TEST(lib_read_cache, KeepsValuesPerVersionAndDropsThemWhenItMoves) {
  ReadCache cache(1000);
  DataVersion v1{1, 10}, v2{1, 11};
  cache.keep<int>(v1, "a", boxed(1), 10);
  cache.keep<int>(v1, "b", boxed(2), 10);
  ASSERT_TRUE(cache.find<int>(v1, "a"));
  EXPECT_EQ(*cache.find<int>(v1, "b"), 2);
  EXPECT_FALSE(cache.find<int>(v1, "c"));
  // Another version: nothing of the old one is found, not even after going back.
  EXPECT_FALSE(cache.find<int>(v2, "a"));
  EXPECT_FALSE(cache.find<int>(v1, "a"));
}

TEST(lib_read_cache, AValueComputedBeforeANewerVersionWasSeenIsNotKept) {
  ReadCache cache(1000);
  DataVersion older{3, 5}, newer{4, 5};
  EXPECT_FALSE(cache.find<int>(older, "k"));  // a reader starts at the older version
  EXPECT_FALSE(cache.find<int>(newer, "k"));  // a write lands, another reader sees it
  cache.keep<int>(older, "k", boxed(1), 4);    // the first reader finishes
  EXPECT_FALSE(cache.find<int>(newer, "k"));
}

TEST(lib_read_cache, TheBudgetDropsTheLeastRecentlyUsedFirst) {
  ReadCache cache(100);
  DataVersion v{1, 1};
  cache.keep<int>(v, "a", boxed(1), 40);
  cache.keep<int>(v, "b", boxed(2), 40);
  ASSERT_TRUE(cache.find<int>(v, "a"));  // "a" is now the most recent
  cache.keep<int>(v, "c", boxed(3), 40);
  EXPECT_TRUE(cache.find<int>(v, "a"));
  EXPECT_FALSE(cache.find<int>(v, "b"));
  EXPECT_TRUE(cache.find<int>(v, "c"));
  cache.keep<int>(v, "huge", boxed(4), 101);
  EXPECT_FALSE(cache.find<int>(v, "huge"));
  EXPECT_TRUE(cache.find<int>(v, "a"));
  // Keeping a key again replaces its value and its size.
  cache.keep<int>(v, "a", boxed(5), 10);
  EXPECT_EQ(*cache.find<int>(v, "a"), 5);
  EXPECT_TRUE(cache.find<int>(v, "c"));
}

TEST(lib_data_version, MovesOnEveryWriteFromAnyConnectionAndNeverInsideATransaction) {
  test::TempDir dir;
  std::string path = (dir / "library.db").string();
  db::Connection conn = open_database(path);
  migrate_database(conn);
  db::Connection other = open_database(path);

  auto v0 = data_version_of(conn);
  ASSERT_TRUE(v0);
  {
    auto st = conn.prepare("SELECT COUNT(*) FROM songs");
    st.step();
  }
  EXPECT_EQ(data_version_of(conn), v0) << "a read changes nothing";

  conn.exec("INSERT INTO settings (key, value) VALUES ('k', '1')");
  auto v1 = data_version_of(conn);
  EXPECT_NE(v1, v0) << "a write through this connection";

  other.exec("UPDATE settings SET value = '2' WHERE key = 'k'");
  auto v2 = data_version_of(conn);
  EXPECT_NE(v2, v1) << "a commit through another connection";

  {
    db::Transaction tx(conn);
    EXPECT_FALSE(data_version_of(conn)) << "inside a transaction";
  }  // rolled back
  auto v3 = data_version_of(conn);
  ASSERT_TRUE(v3);
  conn.exec("UPDATE settings SET value = '3' WHERE key = 'missing-key'");
  EXPECT_EQ(data_version_of(conn), v3) << "a statement that changed no row";
}

}  // namespace
