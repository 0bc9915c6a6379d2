// Tag edits through the commands: backups and undo restore exact earlier states,
// failed files leave nothing to undo, clean-up writes only to the library's path.
#include <gtest/gtest.h>

#include <filesystem>
#include <future>

#include "lib/app_state.hpp"
#include "lib/settings.hpp"
#include "library/upsert.hpp"
#include "scanner/file_reader.hpp"
#include "support/test_support.hpp"
#include "tags/tag_io.hpp"

namespace orvanta::tags {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Drives the tag commands by name through a TestApp. Fixtures are copied into its music folder and
// added to the library, then edited, and the results are checked in the files' tags, the songs
// rows and the tag_backups table. A batch that wrote something leaves backup rows, and
// undo_tag_edit takes back the latest batch, so the order of calls in a test decides which state
// returns. The last test does without the fixture and checks that commands waiting for the scan
// lock give up when a stop is requested.
const fs::path kFixtures = fs::path(ORVANTA_SOURCE_DIR) / "tests/fixtures/audio";

// Each test gets its own app and music folder. The helpers lock the database connection only while
// they run, so no lock is held when a test goes on to call a command.
class tags_edits : public testing::Test {
 protected:
  void SetUp() override {
    music = app.dir() / "music";
    fs::create_directories(music);
    auto conn = app.state().db.lock();
    save_library_folders(*conn, {music.string()});
  }

  // Copies a fixture into the music folder and adds it to the library; returns its id.
  int64_t add(const std::string& fixture, const std::string& name) {
    fs::copy_file(kFixtures / fixture, music / name);
    return add_present(name);
  }

  // Adds a file already in the music folder to the library; returns its id.
  int64_t add_present(const std::string& name) {
    std::string path = (music / name).string();
    scanner::ArtworkContext ctx(app.state().artwork_dir);
    auto song = scanner::read_audio_file(path, music, ctx);
    // The file is read before the connection is locked, so the lock covers only the upsert and its
    // commit.
    auto conn = app.state().db.lock();
    db::Transaction tx(*conn);
    auto [id, added] = library::upsert_song(*conn, path, song, std::nullopt);
    tx.commit();
    return id;
  }

  std::string path_of(const std::string& name) { return (music / name).string(); }

  // Reads the title from the library's row, which is stored apart from the tag in the file. Tests
  // look at both, because a write or an undo has to change the two together. The id must exist.
  std::string title_row(int64_t id) {
    auto conn = app.state().db.lock();
    auto st = conn->prepare("SELECT title FROM songs WHERE id = ?1");
    st.bind_values(id);
    st.step();
    return st.get_text(0);
  }

  int64_t backup_rows() {
    auto conn = app.state().db.lock();
    auto st = conn->prepare("SELECT COUNT(*) FROM tag_backups");
    st.step();
    return st.get_i64(0);
  }

  // Calls a command that should succeed and returns its value. A failure is recorded with the
  // command's name and error but doesn't end the test, so the lines after it still run.
  Json call_ok(const std::string& name, const Json& args = Json::object()) {
    auto [ok, value] = app.call(name, args);
    EXPECT_TRUE(ok) << name << ": " << dump_json(value);
    return value;
  }

  test::TestApp app;
  fs::path music;
};

TEST_F(tags_edits, TwoEditsAndTwoUndosRestoreEachStateExactly) {
  int64_t a = add("cover.mp3", "a.mp3");
  int64_t b = add("cover.flac", "b.flac");
  // Taken before the first write: the second undo has to bring back exactly these.
  const TagFields a0 = read_file_tags(path_of("a.mp3")).fields, b0 = read_file_tags(path_of("b.flac")).fields;
  const auto cover0 = read_file_tags(path_of("a.mp3")).cover;

  Json r1 = call_ok("write_tags", {{"songIds", {a, b}}, {"patch", {{"title", "First"}, {"year", "1999"}}}});
  EXPECT_EQ(dump_json(r1), R"({"written":2,"failed":[]})");
  // The state between the two edits. The first undo has to land here, not at the fixture's own
  // tags.
  const TagFields a1 = read_file_tags(path_of("a.mp3")).fields;
  EXPECT_EQ(title_row(a), "First");

  // Only a is in this batch, so undoing it counts one file and undoing the batch before it counts
  // two.
  Json r2 =
      call_ok("write_tags",
              {{"songIds", {a}},
               {"patch", {{"title", "Second"}, {"lyrics", "words"}, {"clearArtwork", true}, {"artist", nullptr}}}});
  EXPECT_EQ(r2["written"], 1);
  EXPECT_FALSE(read_file_tags(path_of("a.mp3")).fields.has_artwork);
  // One event for each write_tags call, not for each song: the first call wrote two files.
  EXPECT_EQ(app.events().count("library-changed"), 2u);

  EXPECT_EQ(call_ok("undo_tag_edit"), 1);
  FileTags after1 = read_file_tags(path_of("a.mp3"));
  // has_artwork is only a flag, so equal fields don't prove that the same picture came back; the
  // cover's bytes are compared apart.
  EXPECT_EQ(after1.fields, a1);
  EXPECT_EQ(after1.cover, cover0);  // the cleared cover came back
  EXPECT_EQ(title_row(a), "First");
  EXPECT_EQ(call_ok("tag_undo_available"), true);

  EXPECT_EQ(call_ok("undo_tag_edit"), 2);
  EXPECT_EQ(read_file_tags(path_of("a.mp3")).fields, a0);
  EXPECT_EQ(read_file_tags(path_of("b.flac")).fields, b0);
  EXPECT_EQ(title_row(a), *a0.title);
  EXPECT_EQ(title_row(b), *b0.title);
  EXPECT_EQ(call_ok("tag_undo_available"), false);
  // With no batch left, the command still succeeds and returns 0.
  EXPECT_EQ(call_ok("undo_tag_edit"), 0);
}

// A song without a picture has no cover bytes to back up, so the undo has to treat their absence
// as a state to restore; otherwise the new picture would stay.
TEST_F(tags_edits, UndoOfANewCoverRemovesItAgain) {
  int64_t a = add("tone.mp3", "a.mp3");
  call_ok("write_tags", {{"songIds", {a}}, {"patch", {{"artworkPath", (kFixtures / "cover.jpg").string()}}}});
  EXPECT_TRUE(read_file_tags(path_of("a.mp3")).fields.has_artwork);
  call_ok("undo_tag_edit");
  EXPECT_FALSE(read_file_tags(path_of("a.mp3")).fields.has_artwork);
}

TEST_F(tags_edits, FailedFilesLeaveNoBackupAndNothingWrittenLeavesNoBatch) {
  int64_t a = add("tone.mp3", "a.mp3");
  int64_t b = add("tone.ogg", "b.ogg");
  // "x" can't be parsed as a track number, so both songs fail, each with its own entry, in the
  // order of the ids.
  Json r = call_ok("write_tags", {{"songIds", {a, b}}, {"patch", {{"track", "x"}}}});
  EXPECT_EQ(dump_json(r), R"({"written":0,"failed":[{"path":")" + path_of("a.mp3") +
                              R"(","error":"\"x\" isn't a number"},{"path":")" + path_of("b.ogg") +
                              R"(","error":"\"x\" isn't a number"}]})");
  // A batch in which each file failed must not become the newest one to undo.
  EXPECT_EQ(backup_rows(), 0);
  EXPECT_EQ(call_ok("tag_undo_available"), false);

  // One file vanishes: the other is written and is the only one to undo.
  fs::remove(path_of("b.ogg"));
  r = call_ok("write_tags", {{"songIds", {a, b}}, {"patch", {{"title", "New"}}}});
  EXPECT_EQ(r["written"], 1);
  ASSERT_EQ(r["failed"].size(), 1u);
  // Only the prefix is fixed, as the rest depends on what went wrong. rfind with a start of 0 can
  // match only at position 0, so a result of 0 means "starts with".
  EXPECT_EQ(r["failed"][0]["error"].get<std::string>().rfind("Can't read tags: ", 0), 0u);
  EXPECT_EQ(backup_rows(), 1);

  // Ids without a row: nothing written, nothing to undo, the page still refreshes.
  app.events().clear();
  EXPECT_EQ(dump_json(call_ok("write_tags", {{"songIds", {9999}}, {"patch", Json::object()}})),
            R"({"written":0,"failed":[]})");
  // The events were cleared just before, so this one comes from the call that wrote nothing.
  EXPECT_EQ(app.events().count("library-changed"), 1u);
  EXPECT_EQ(backup_rows(), 1);
}

// An MP4 whose "udta" or "meta" box has size 0 (running to the end of its
// container) passes the check before writing, but the writer reads the size as
// "to the end of the file" and leaves a tree that check refuses: such a copy is
// discarded, the song fails, and the batch of the others can still be undone.
TEST_F(tags_edits, ACopyTheStructureCheckRefusesNeverReplacesTheFile) {
  for (const std::string box : {"udta", "meta"}) {
    SCOPED_TRACE(box);
    std::string bytes = test::read_file(kFixtures / "tone.m4a");
    size_t at = bytes.find(box);
    ASSERT_NE(at, std::string::npos);
    // A box's four size bytes stand right before its type, so at - 4 is where the size begins.
    // Overwriting them in place keeps the file's length and the position of each other byte.
    bytes.replace(at - 4, 4, std::string(4, '\0'));
    test::write_file(music / ("zero-" + box + ".m4a"), bytes);
    int64_t zero = add_present("zero-" + box + ".m4a");
    int64_t good = add("tone.mp3", "good-" + box + ".mp3");
    const TagFields good0 = read_file_tags(path_of("good-" + box + ".mp3")).fields;

    // One call holds a song that can be written and one whose copy is refused, so the failure of
    // one must not stop or roll back the other.
    Json r = call_ok("write_tags", {{"songIds", {good, zero}}, {"patch", {{"title", "A longer title than before"}}}});
    EXPECT_EQ(r["written"], 1);
    ASSERT_EQ(r["failed"].size(), 1u);
    EXPECT_EQ(r["failed"][0]["path"], path_of("zero-" + box + ".m4a"));
    EXPECT_EQ(r["failed"][0]["error"].get<std::string>().rfind("Can't write tags: ", 0), 0u) << r;
    // The whole file is compared, so a change that still leaves the tags readable would be noticed
    // too.
    EXPECT_EQ(test::read_file(music / ("zero-" + box + ".m4a")), bytes);

    EXPECT_EQ(call_ok("undo_tag_edit"), 1);
    EXPECT_EQ(read_file_tags(path_of("good-" + box + ".mp3")).fields, good0);
    // Each pass has to end with nothing to undo, or the next box type would start with an older
    // batch behind it.
    EXPECT_EQ(call_ok("tag_undo_available"), false);
  }
  size_t copies = 0;
  // Adds 1 for each name that starts with ".orvanta-", so a refused copy left in the music folder
  // would show up here.
  for (const auto& e : fs::directory_iterator(music)) copies += e.path().filename().string().rfind(".orvanta-", 0) == 0;
  EXPECT_EQ(copies, 0u);
}

TEST_F(tags_edits, UndoStopsAtAVanishedFileAndKeepsTheBatch) {
  int64_t a = add("tone.mp3", "a.mp3");
  call_ok("write_tags", {{"songIds", {a}}, {"patch", {{"title", "New"}}}});
  fs::remove(path_of("a.mp3"));
  auto [ok, err] = app.call("undo_tag_edit");
  EXPECT_FALSE(ok);
  EXPECT_EQ(err.get<std::string>().rfind("Can't read tags: ", 0), 0u);
  // The file may come back, so the batch stays on offer and the undo can be tried again. A batch
  // whose backup can't be read is treated the other way.
  EXPECT_EQ(call_ok("tag_undo_available"), true);
}

// A backup text that does not read never will: the undo says so before any file
// is written, and that batch is no longer offered; the edit before it still is.
TEST_F(tags_edits, AnUnreadableBackupIsReportedAndNoLongerOffered) {
  // Three ways for a backup to be unreadable: nesting beyond the parser's limit, a missing field
  // and a value of the wrong type. In the last one 1 stands where a boolean belongs, so numbers
  // don't pass for booleans. The reasons are matched word for word in the error.
  const struct {
    std::string tags_json;
    std::string reason;
  } cases[] = {
      {R"({"fields":{"title":)" + test::nested_arrays(1'000'000) + R"(},"cover_touched":false})",
       "nested deeper than 512 levels"},
      {R"({"cover_touched":false})", "missing field `fields`"},
      {R"({"fields":{"hasArtwork":false},"cover_touched":1})", "invalid type: integer `1`, expected a boolean"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string an = "a" + std::to_string(n) + ".mp3", bn = "b" + std::to_string(n) + ".ogg";
    ++n;
    int64_t a = add("tone.mp3", an);
    int64_t b = add("tone.ogg", bn);
    const std::optional<std::string> original = read_file_tags(path_of(an)).fields.title;
    call_ok("write_tags", {{"songIds", {a}}, {"patch", {{"title", "First"}}}});
    // A second batch on top of the first: the spoiled one has to go while the one below it stays
    // usable.
    call_ok("write_tags", {{"songIds", {a, b}}, {"patch", {{"title", "Second"}}}});
    {
      // The batch's first row, which the undo would restore last.
      auto conn = app.state().db.lock();
      // The highest batch_id is the newest edit and its lowest id is a's row. With the bad row
      // last in line, an undo that decoded and restored one row at a time would have changed b's
      // file before it met the error.
      conn->prepare(
              "UPDATE tag_backups SET tags_json = ?1 WHERE id = (SELECT MIN(id) FROM tag_backups WHERE "
              "batch_id = (SELECT MAX(batch_id) FROM tag_backups))")
          .bind_values(c.tags_json)
          .exec();
    }
    auto [ok, err] = app.call("undo_tag_edit");
    EXPECT_FALSE(ok);
    EXPECT_EQ(err, "The last tag edit can't be undone: its backup can't be read (" + c.reason + ")");
    EXPECT_EQ(read_file_tags(path_of(an)).fields.title, "Second");
    // b's own backup is intact, yet its file keeps the second title: one unreadable row holds back
    // the whole batch.
    EXPECT_EQ(read_file_tags(path_of(bn)).fields.title, "Second");
    EXPECT_EQ(title_row(a), "Second");

    EXPECT_EQ(call_ok("tag_undo_available"), true);  // the first edit
    // The first batch held only a, hence 1.
    EXPECT_EQ(call_ok("undo_tag_edit"), 1);
    EXPECT_EQ(read_file_tags(path_of(an)).fields.title, original);
    EXPECT_EQ(call_ok("tag_undo_available"), false);
  }
}

TEST_F(tags_edits, MistypedPatchIsRefusedBeforeAnythingIsWritten) {
  int64_t a = add("tone.mp3", "a.mp3");
  // The year is taken as text, so a JSON number is refused, not converted. The null given for
  // clearArtwork below is refused as well, although artist accepts null in a patch.
  auto [ok, err] = app.call("write_tags", {{"songIds", {a}}, {"patch", {{"year", 2024}}}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "invalid args `patch` for command `write_tags`: invalid type: integer `2024`, expected a string");
  std::tie(ok, err) = app.call("write_tags", {{"songIds", {a}}, {"patch", {{"clearArtwork", nullptr}}}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(backup_rows(), 0);
}

// The system would read a path only up to a NUL: such paths in records are
// refused before anything is read or written.
TEST_F(tags_edits, PathsHoldingANulAreRefused) {
  int64_t a = add("tone.mp3", "a.mp3");
  // Up to the NUL this names an image that exists, so a check made through a C string would find
  // cover.jpg and pass. The NUL is built with an explicit length because a plain "\0" literal
  // would be appended as an empty string.
  const std::string nul_path = (kFixtures / "cover.jpg").string() + std::string(1, '\0') + ".png";
  auto [ok, err] = app.call("write_tags", {{"songIds", {a}}, {"patch", {{"artworkPath", nul_path}}}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "invalid args `patch` for command `write_tags`: a path can't hold a NUL character");
  std::tie(ok, err) =
      app.call("cleanup_apply",
               {{"changes", {{{"songId", a}, {"path", nul_path}, {"field", "title"}, {"old", "x"}, {"new", "y"}}}}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "invalid args `changes` for command `cleanup_apply`: a path can't hold a NUL character");
  // Neither command got as far as making a backup.
  EXPECT_EQ(backup_rows(), 0);
}

TEST_F(tags_edits, ReadTagsAndLyricsCommands) {
  int64_t a = add("tone.m4a", "a.m4a");
  Json t = call_ok("read_tags", {{"songId", a}});
  EXPECT_EQ(t["title"], "M4A Tone");
  // In alphabetical order artist would come before title, so this shows that the keys keep an
  // order of their own.
  EXPECT_EQ(t.begin().key(), "title");
  EXPECT_EQ(app.call("read_tags", {{"songId", 12345}}).second, "Song not found");
  // An unknown song is an error for read_tags but a plain null for song_lyrics.
  EXPECT_EQ(call_ok("song_lyrics", {{"songId", 12345}}), nullptr);
  test::write_file(music / "a.lrc", "[00:00.00]hi");
  EXPECT_EQ(dump_json(call_ok("song_lyrics", {{"songId", a}})), R"({"source":"lrc","text":"[00:00.00]hi"})");
}

TEST_F(tags_edits, CleanupPreviewAndApplyWithOneUndo) {
  int64_t a = add("tone.mp3", "a.mp3");
  int64_t b = add("tone.ogg", "b.ogg");
  // The untidy tags are set up as two batches of their own. They lie below the clean-up's batch,
  // and its single undo must not reach them.
  call_ok("write_tags", {{"songIds", {a}}, {"patch", {{"title", "Song (320 kbps)"}, {"artist", "Band - www.x.com"}}}});
  call_ok("write_tags", {{"songIds", {b}}, {"patch", {{"title", "Tune [HQ]"}}}});
  const TagFields a_before = read_file_tags(path_of("a.mp3")).fields;

  // A null songIds covers the whole library, while the empty list further down covers no songs.
  // Three changes are expected: a's title, a's artist and b's title.
  Json preview = call_ok("cleanup_preview", {{"songIds", nullptr}});
  ASSERT_EQ(preview.size(), 3u);
  // The delimiter j is needed because the text holds a closing bracket followed by a quote, after
  // "320 kbps", which would end a raw string without one.
  EXPECT_EQ(dump_json(preview[0]), R"({"songId":)" + std::to_string(a) + R"(,"path":")" + path_of("a.mp3") +
                                       R"j(","field":"title","old":"Song (320 kbps)","new":"Song"})j");
  EXPECT_EQ(preview[1]["field"], "artist");
  EXPECT_EQ(preview[1]["new"], "Band");
  EXPECT_EQ(preview[2]["songId"], b);
  EXPECT_EQ(call_ok("cleanup_preview", {{"songIds", Json::array()}}), Json::array());

  // The page's path is never written to: the library's path for the id is.
  fs::copy_file(kFixtures / "tone.mp3", music / "decoy.mp3");
  const std::string decoy = test::read_file(music / "decoy.mp3");
  // Reordered to a's title, b's title, a's artist. Indexes 0 and 2 below are therefore both a's,
  // and the two writes to its file don't follow each other directly.
  Json changes = Json::array({preview[0], preview[2], preview[1]});
  changes[0]["path"] = path_of("decoy.mp3");
  changes[2]["path"] = path_of("decoy.mp3");
  Json r = call_ok("cleanup_apply", {{"changes", changes}});
  EXPECT_EQ(dump_json(r), R"({"written":3,"failed":[]})");  // a's file written twice
  EXPECT_EQ(test::read_file(music / "decoy.mp3"), decoy);
  EXPECT_EQ(read_file_tags(path_of("a.mp3")).fields.title, "Song");
  EXPECT_EQ(read_file_tags(path_of("a.mp3")).fields.artist, "Band");
  EXPECT_EQ(title_row(b), "Tune");

  // One undo takes the whole clean-up back, a's two writes included.
  EXPECT_EQ(call_ok("undo_tag_edit"), 3);
  // The backup made before a's second write already holds the title "Song". The rows have to be
  // restored newest first, or that one would win over the state from before the clean-up.
  EXPECT_EQ(read_file_tags(path_of("a.mp3")).fields, a_before);
  EXPECT_EQ(title_row(b), "Tune [HQ]");

  auto [ok, err] = app.call("cleanup_apply", {{"changes", {{{"songId", a}, {"path", "x"}, {"field", "title"}}}}});
  EXPECT_FALSE(ok);
  EXPECT_EQ(err, "invalid args `changes` for command `cleanup_apply`: missing field `old`");
}

// Each command runs on its own thread while the test holds the scan lock. It has to leave the wait
// with an error once a stop is requested, without announcing a library change.
TEST(tags_scan_lock, AStopEndsTheWaitOfEveryCommandThatTakesIt) {
  struct Case {
    const char* name;
    Json args;
  } cases[] = {
      {"write_tags", {{"songIds", {1}}, {"patch", {{"title", "Never"}}}}},
      {"cleanup_apply", {{"changes", Json::array()}}},
      {"undo_tag_edit", Json::object()},
      {"purge_missing", Json::object()},
  };
  for (const auto& c : cases) {
    // A new app for each command, so no pass meets the stop requested in the one before.
    test::TestApp app;
    AppState& state = app.state();
    state.scan_lock.lock();  // a scan or another batch holds it
    auto call = std::async(std::launch::async, [&] { return app.call(c.name, c.args); });
    // Waits until the command is really queued. If the stop came earlier, the command might never
    // enter the wait this test is about.
    ASSERT_TRUE(test::wait_until([&] { return state.scan_lock.waiting() == 1; })) << c.name;
    state.request_stop();
    const bool ended = call.wait_for(test::kWaitLimit) == std::future_status::ready;
    // Unlocked before the result is asserted. The future from std::async blocks in its destructor
    // until the task ends, so leaving the test with the lock still held would hang on a command
    // that ignored the stop.
    state.scan_lock.unlock();
    ASSERT_TRUE(ended) << c.name;
    auto [ok, v] = call.get();
    EXPECT_FALSE(ok) << c.name;
    EXPECT_EQ(v, "Orvanta is quitting") << c.name;
    EXPECT_EQ(app.events().count("library-changed"), 0u) << c.name;
  }
}

}  // namespace
}  // namespace orvanta::tags
