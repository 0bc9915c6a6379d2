// Answers kept in the library file for the next start, and the data version
// read beside the main connection.
#include "lib/kept_answers.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "lib/current_version.hpp"
#include "lib/database.hpp"
#include "support/test_support.hpp"

using namespace orvanta;

namespace {

// A migrated library with one album and one song.
struct Library {
  test::TempDir dir;
  std::string path = (dir / "library.db").string();
  db::Connection conn = open_database(path);
  Library() {
    migrate_database(conn);
    conn.exec(
        "INSERT INTO albums (id, name, album_key) VALUES (1, 'First', 'first');\n"
        "INSERT INTO songs (id, path, title, artist, album_id, date_added) VALUES (1, '/a.mp3', 'A', 'Ann', 1, 0);");
  }
  DataVersion now() { return *data_version_of(conn); }
};

TEST(lib_kept_answers, AnAnswerIsFoundUntilAnAspectItReadsMoves) {
  struct Case {
    const char* write;
    bool kept;  // a library-only answer is still found after it
  };
  const Case cases[] = {
      {"UPDATE songs SET play_count = 3, rating = 4, favorite = 1 WHERE id = 1", true},
      {"INSERT INTO play_history (song_id, played_at) VALUES (1, 5)", true},
      {"UPDATE songs SET loudness = -9 WHERE id = 1", true},
      {"UPDATE albums SET year = 2001 WHERE id = 1", false},
      {"UPDATE songs SET title = 'B' WHERE id = 1", false},
      {"INSERT INTO settings (key, value) VALUES ('k', 'v')", false},
  };
  for (const Case& c : cases) {
    Library lib;
    ASSERT_TRUE(keep_answer(lib.conn, "grid", lib.now(), Reads::library_only(), "[1]"));
    EXPECT_EQ(kept_answer(lib.conn, "grid", Reads::library_only()), "[1]");
    lib.conn.exec(c.write);
    EXPECT_EQ(kept_answer(lib.conn, "grid", Reads::library_only()).has_value(), c.kept) << c.write;
    EXPECT_EQ(has_kept_answer(lib.conn, "grid", Reads::library_only()), c.kept) << c.write;
    // Read by another connection, as warming does.
    db::Connection other = open_database(lib.path);
    EXPECT_EQ(kept_answer(other, "grid", Reads::library_only()).has_value(), c.kept) << c.write;
  }
}

TEST(lib_kept_answers, KeepingMovesNoCountAndAnOutOfDateTextIsNotKept) {
  Library lib;
  const DataVersion before = lib.now();
  ASSERT_TRUE(keep_answer(lib.conn, "grid", before, Reads::library_only(), "[1]"));
  EXPECT_EQ(lib.now(), before) << "keeping an answer is no change of the library";
  EXPECT_FALSE(keep_answer(lib.conn, "grid", before, Reads::library_only(), "[1]")) << "kept already";

  // A text read before a change is not kept after it, and the one kept before
  // is not found either.
  lib.conn.exec("UPDATE albums SET name = 'Renamed' WHERE id = 1");
  EXPECT_FALSE(keep_answer(lib.conn, "grid", before, Reads::library_only(), "[old]"));
  EXPECT_FALSE(kept_answer(lib.conn, "grid", Reads::library_only()));
  // Read again after the change: kept in place of the old one.
  ASSERT_TRUE(keep_answer(lib.conn, "grid", lib.now(), Reads::library_only(), "[new]"));
  EXPECT_EQ(kept_answer(lib.conn, "grid", Reads::library_only()), "[new]");
  EXPECT_FALSE(kept_answer(lib.conn, "other", Reads::library_only()));
}

TEST(lib_kept_answers, ALibraryFilePutBackFromACopyBringsItsOwnKeptAnswers) {
  Library lib;
  ASSERT_TRUE(keep_answer(lib.conn, "grid", lib.now(), Reads::library_only(), "[at copy]"));
  const std::string copy = (lib.dir / "copy.db").string();
  lib.conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  std::filesystem::copy_file(lib.path, copy);
  // The library moves on, and its answer is kept again at the new counts.
  lib.conn.exec("UPDATE albums SET name = 'Later' WHERE id = 1");
  ASSERT_TRUE(keep_answer(lib.conn, "grid", lib.now(), Reads::library_only(), "[later]"));
  // The copy has the counts and the answer of its own moment, whatever the
  // library kept since.
  db::Connection restored = open_database(copy);
  EXPECT_EQ(kept_answer(restored, "grid", Reads::library_only()), "[at copy]");
  restored.exec("UPDATE albums SET name = 'Other' WHERE id = 1");
  EXPECT_FALSE(kept_answer(restored, "grid", Reads::library_only()));
}

TEST(lib_kept_answers, CountsAreReadBackOnlyFromATextOfEveryCount) {
  DataVersion v;
  for (size_t a = 0; a < kAspectCount; ++a) v.aspects[a] = static_cast<int64_t>(a * 10 + 1);
  EXPECT_EQ(counts_from_text(counts_text(v)), v);
  const std::string whole = counts_text(v);
  for (const std::string& text : {std::string(), whole.substr(0, whole.rfind(',')), whole + ",7", whole + ",",
                                  "," + whole, "x" + whole.substr(1), whole.substr(0, whole.find(',')) + ",," + whole})
    EXPECT_FALSE(counts_from_text(text)) << text;
}

TEST(lib_current_version, IsTheCommittedVersionAndWaitsForNoHolderOfTheMainConnection) {
  test::TestApp app;
  auto main_version = [&] { return *data_version_of(*app.state().db.lock()); };
  ASSERT_EQ(current_version(app.state()), main_version());

  auto held = app.state().db.lock();
  held->exec("BEGIN");
  held->exec("INSERT INTO settings (key, value) VALUES ('k', 'v')");
  // Read while the main connection is held with a write under way: the
  // committed version, which the write has not moved yet.
  const std::optional<DataVersion> during = current_version(app.state());
  held->exec("COMMIT");
  const DataVersion after = *data_version_of(*held);
  EXPECT_NE(during, after);
  EXPECT_EQ(current_version(app.state()), after);
  // A write through another connection.
  db::Connection other = open_database(app.state().db_path.string());
  other.exec("UPDATE settings SET value = 'w' WHERE key = 'k'");
  EXPECT_EQ(current_version(app.state()), *data_version_of(*held));
}

}  // namespace
