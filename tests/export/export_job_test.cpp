// The export job and its commands, into temporary folders.
#include "export/export_job.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "lib/app_state.hpp"
#include "support/test_support.hpp"
#include "support/wait.hpp"

namespace orvanta::exports {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

// Sets the cancel flag when the job reports the song at `at` (counted from 0).
class CancellingEvents : public test::RecordingEvents {
 public:
  // `at` is compared with the `done` count of a progress event, so 0 cancels at the first song's
  // report and 2 at the third's.
  CancellingEvents(AppState& app, uint64_t at) : app_(app), at_(at) {}
  void emit_all(const std::string& event, const Json& payload) override {
    // The flag is set before the event is passed on, inside the emitting call, so the job finds it
    // set as soon as its report returns. The event is still recorded, and the tests can count it.
    if (event == "export-progress" && payload["done"] == at_) export_job(app_).cancel.store(true);
    RecordingEvents::emit_all(event, payload);
  }

 private:
  AppState& app_;
  uint64_t at_;
};

// Gives each test its own app, song folder and destination. Songs go straight into the database,
// so a test can list files that are missing or are no regular files. Exports run either through
// the `export_songs` command, with a wait for the background job, or through `run_export` in the
// test's own thread.
class ExportJob : public ::testing::Test {
 protected:
  // With empty `content` no file is written and the row points at whatever is at `path`: nothing,
  // a folder or a FIFO that the test made itself.
  int64_t add_song(const fs::path& path, const std::string& title, const std::string& content,
                   const std::string& artist = "Artist", double duration = 100) {
    if (!content.empty()) write_file(path, content);
    auto conn = app.state().db.lock();
    conn->prepare("INSERT INTO songs (path, title, artist, duration, date_added) VALUES (?1, ?2, ?3, ?4, 1)")
        .bind_values(path.string(), title, artist, duration)
        .exec();
    return conn->last_insert_rowid();
  }

  // Song i holds 100 + i bytes of the letter 'a' + i % 26, so song 1 is 101 times 'b' and song 3
  // is 103 times 'd'. Up to 25 songs differ in both size and content, which lets a test tell from
  // a copy which source it came from.
  std::vector<int64_t> add_songs(int n) {
    std::vector<int64_t> ids;
    for (int i = 1; i <= n; ++i)
      ids.push_back(add_song(music / ("s" + std::to_string(i) + ".mp3"), "Song " + std::to_string(i),
                             std::string(100 + i, 'a' + i % 26)));
    return ids;
  }

  // Runs export_songs and waits for the job's last event.
  Json export_and_wait(const std::vector<int64_t>& ids, const std::string& name, const fs::path& destination) {
    // A refused command is recorded as a failure but doesn't end the helper, which goes on to
    // return whatever `last` finds.
    auto [ok, value] = app.call("export_songs", {{"songIds", ids}, {"name", name}, {"destination", destination}});
    EXPECT_TRUE(ok) << value;
    // The job's last event comes before its thread ends.
    EXPECT_TRUE(app.state().jobs.wait_idle(test::kWaitLimit)) << "the export did not end";
    // Null when the job ended with `export-error` instead, which is how the tests recognise a
    // failed export.
    return last("export-finished");
  }

  // Later events overwrite earlier ones, so the newest payload wins, and null means that no such
  // event was recorded. A test that exports twice clears the events in between, or a summary of
  // the first run could pass for one of the second.
  Json last(const std::string& event) {
    Json found;
    for (const auto& e : app.events().events())
      if (e.name == event) found = e.payload;
    return found;
  }

  // No job outlives the test's folders, which go before the app.
  void TearDown() override { app.state().stop_background_work(); }

  test::TestApp app;
  test::TempDir tmp;
  // `music` and `out` are built from `tmp`, so they must stay declared after it. The fixture makes
  // neither folder on disk.
  fs::path music = tmp / "music";
  fs::path out = tmp / "out";
};

TEST_F(ExportJob, CopiesNumberedFilesWithAPlaylistAndReportsEachSong) {
  auto ids = add_songs(3);
  // The name is tidied before it becomes a folder: outer spaces and the final dot go and the inner
  // run of spaces shrinks to one, which leaves "Road Trip".
  Json summary = export_and_wait(ids, "  Road   Trip. ", out);
  ASSERT_FALSE(summary.is_null());
  // Comparing the dumped text checks the order of the keys as well as their values.
  EXPECT_EQ(summary.dump(), Json({{"copied", 3},
                                  {"skipped", 0},
                                  {"failed", Json::array()},
                                  {"cancelled", false},
                                  {"folder", (out / "Road Trip").string()},
                                  {"volume", nullptr}})
                                .dump());
  EXPECT_EQ(read_file(out / "Road Trip" / "01 - Song 1.mp3"), std::string(101, 'b'));
  EXPECT_EQ(read_file(out / "Road Trip" / "03 - Song 3.mp3"), std::string(103, 'd'));
  // Entries are bare file names, so the playlist keeps working when the whole folder is moved. The
  // 100 is the default duration from `add_song`.
  EXPECT_EQ(read_file(out / "Road Trip" / "Road Trip.m3u"),
            "#EXTM3U\n#EXTINF:100,Artist - Song 1\n01 - Song 1.mp3\n#EXTINF:100,Artist - Song 2\n02 - Song 2.mp3\n"
            "#EXTINF:100,Artist - Song 3\n03 - Song 3.mp3\n");
  // No partial file remains.
  size_t entries = 0;
  // The iterator also returns names that start with a dot, so a left-over partial file would raise
  // the count above three songs and one playlist.
  for (const auto& e : fs::directory_iterator(out / "Road Trip")) entries += e.is_regular_file();
  EXPECT_EQ(entries, 4u);
  std::vector<Json> progress;
  for (const auto& e : app.events().events())
    if (e.name == "export-progress") progress.push_back(e.payload);
  // One report comes before each of the three songs, with `done` at 0, 1 and 2, and a closing one
  // has `done` equal to `total` and no current title.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress[0].dump(), R"({"done":0,"total":3,"current":"Song 1"})");
  EXPECT_EQ(progress[3].dump(), R"({"done":3,"total":3,"current":""})");
  EXPECT_FALSE(export_job(app.state()).running.load());
  EXPECT_EQ(app.state().last_export.lock()->value(), out / "Road Trip");
}

TEST_F(ExportJob, ARerunSkipsSameSizedFilesAndReplacesChangedOnes) {
  auto ids = add_songs(3);
  export_and_wait(ids, "Mix", out);
  // Without this, `last` could hand back the first run's summary if the second run sent none.
  app.events().clear();
  // Seven bytes stand where the source has 102, so the sizes differ and this song is copied again.
  // Songs 1 and 3 still match at 101 and 103 bytes and are skipped.
  write_file(out / "Mix" / "02 - Song 2.mp3", "shorter");
  // The playlist is removed to show that a rerun writes it anew even when most songs are skipped.
  fs::remove(out / "Mix" / "Mix.m3u");
  Json summary = export_and_wait(ids, "Mix", out);
  EXPECT_EQ(summary["copied"], 1);
  EXPECT_EQ(summary["skipped"], 2);
  EXPECT_EQ(read_file(out / "Mix" / "02 - Song 2.mp3"), std::string(102, 'c'));
  EXPECT_TRUE(fs::exists(out / "Mix" / "Mix.m3u"));
}

TEST_F(ExportJob, AMissingSongFailsAloneAndStaysInThePlaylist) {
  auto ids = add_songs(2);
  // The job's order is now Song 1, Gone, Song 2, and the next line adds Song 1 again. "Gone" has
  // no file behind it.
  ids.insert(ids.begin() + 1, add_song(music / "gone.mp3", "Gone", ""));
  ids.push_back(ids.front());  // the same song twice, under two numbers
  Json summary = export_and_wait(ids, "Mix", out);
  // Numbers 01, 03 and 04 are copied. The failed song keeps number 02, so a failure doesn't shift
  // the names after it.
  EXPECT_EQ(summary["copied"], 3);
  ASSERT_EQ(summary["failed"].size(), 1u);
  EXPECT_EQ(summary["failed"][0]["file"], "02 - Gone.mp3");
  EXPECT_EQ(summary["failed"][0]["error"], "No such file or directory (os error 2)");
  EXPECT_TRUE(fs::exists(out / "Mix" / "04 - Song 1.mp3"));
  EXPECT_NE(read_file(out / "Mix" / "Mix.m3u").find("02 - Gone.mp3\n"), std::string::npos);
}

TEST_F(ExportJob, ASourceThatIsNotAFileFails) {
  // A folder whose name ends in .mp3 shows that the check looks at the type of the file, not at
  // its extension.
  fs::create_directories(music / "dir.mp3");
  int64_t id = add_song(music / "dir.mp3", "Dir", "");
  Json summary = export_and_wait({id}, "Mix", out);
  ASSERT_EQ(summary["failed"].size(), 1u);
  EXPECT_EQ(summary["failed"][0]["error"], "the source path is neither a regular file nor a symlink to a regular file");
}

// Opening a FIFO for reading waits for a writer: the song must fail at once, the
// job end, and the next export start.
TEST_F(ExportJob, AFifoAmongTheSongsFailsAtOnceAndTheNextExportStarts) {
  auto ids = add_songs(2);
  // `mkfifo` doesn't make parent folders, so it has to follow `add_songs`, whose files put `music`
  // in place.
  ASSERT_EQ(::mkfifo((music / "pipe.mp3").c_str(), 0644), 0);
  ids.insert(ids.begin() + 1, add_song(music / "pipe.mp3", "Pipe", ""));
  Json summary = export_and_wait(ids, "Mix", out);
  ASSERT_FALSE(summary.is_null()) << "the export never finished";
  EXPECT_EQ(summary["copied"], 2);
  ASSERT_EQ(summary["failed"].size(), 1u);
  EXPECT_EQ(summary["failed"][0]["file"], "02 - Pipe.mp3");
  EXPECT_EQ(summary["failed"][0]["error"], "the source path is neither a regular file nor a symlink to a regular file");
  app.events().clear();
  // A new folder name makes both songs count as copied. Under "Mix" they would be found there with
  // equal sizes and be skipped.
  EXPECT_EQ(export_and_wait(ids, "Again", out)["copied"], 2);
}

// A cancel reaches into a long copy under way: the song whose copy it stops is
// left out like those after it, with no partial file.
TEST_F(ExportJob, CancelStopsTheCopyUnderWay) {
  // 20 << 20 is 20 MiB, enough for the copy to take several pieces. A stop request is looked at
  // between pieces, so a small file would be copied whole despite the cancel.
  int64_t big = add_song(music / "big.mp3", "Big", std::string(20 << 20, 'b'));
  auto ids = add_songs(1);
  ids.insert(ids.begin(), big);
  CancellingEvents events(app.state(), 0);  // set once the first song is reported, before its copy
  app.state().services.events = &events;
  // Called directly, the job runs in this thread and is over when the call returns, so there is
  // nothing to wait for before reading the events.
  run_export(app.state(), library::export_entries_by_ids(app.state(), ids), "Mix", out);
  Json summary;
  for (const auto& e : events.events())
    if (e.name == "export-finished") summary = e.payload;
  EXPECT_EQ(summary["cancelled"], true);
  EXPECT_EQ(summary["copied"], 0);
  // A song stopped by the cancel counts neither as copied nor as failed.
  EXPECT_EQ(summary["failed"].size(), 0u);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(out / "Mix")) left.push_back(e.path().filename().string());
  // The streamed message is evaluated only when the check fails, so `front()` is not called on an
  // empty list.
  EXPECT_TRUE(left.empty()) << left.front();
}

std::string times(const std::string& piece, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) out += piece;
  return out;
}

// Linux caps file names at 255 bytes: long names of many-byte characters are cut
// to fit, the song's, the folder's, the playlist's and their temporary files'.
TEST_F(ExportJob, NamesOfManyByteCharactersAreCutToFit) {
  // The title is 100 characters of three bytes, 300 bytes in all.
  int64_t id = add_song(music / "a.mp3", times("\xe9\x9f\xb3", 100), "audio");
  // The first name takes 270 bytes and has to be cut to fit 255. The second takes 240 and fits as
  // a folder name.
  const std::string names[] = {times("\xe9\x9f\xb3", 90), times("\xc3\xa9", 120)};
  for (const auto& name : names) {
    app.events().clear();
    // The byte count, 270 or 240, names a separate destination for each round, so neither finds
    // the other's files.
    fs::path destination = out / std::to_string(name.size());
    Json summary = export_and_wait({id}, name, destination);
    ASSERT_FALSE(summary.is_null()) << last("export-error");
    EXPECT_EQ(summary["copied"], 1) << summary;
    // The folder is taken from the summary because this test doesn't fix where the name is cut,
    // just that the result fits.
    fs::path folder = summary["folder"].get<std::string>();
    EXPECT_EQ(folder.parent_path(), destination);
    EXPECT_LE(folder.filename().string().size(), 255u);
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) files.push_back(e.path().filename().string());
    ASSERT_EQ(files.size(), 2u);  // the song and the playlist, no temporary file
    // Directory order is unspecified. Sorted by bytes, "01 - " comes before the playlist, whose
    // name starts with a byte above 0x7F.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files[0].substr(0, 5), "01 - ");
    EXPECT_EQ(read_file(folder / files[0]), "audio");
    EXPECT_EQ(files[1].substr(files[1].size() - 4), ".m3u");
    // The line breaks on both sides make this match a whole playlist line, so the entry must be
    // the cut name exactly as it is on disk.
    EXPECT_NE(read_file(folder / files[1]).find("\n" + files[0] + "\n"), std::string::npos);
  }
}

// A drive hands out whole allocation units: twenty 100-byte songs take twenty
// 4 KB pages of a 64 KB tmpfs, more than it has.
TEST_F(ExportJob, SpaceNeededCountsWholeAllocationUnits) {
  fs::path small = tmp / "small";
  fs::create_directories(small);
  // Mounting needs privileges that an ordinary test run lacks, so the test is skipped there.
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  struct statvfs vfs {};
  ASSERT_EQ(::statvfs(small.c_str(), &vfs), 0);
  std::vector<int64_t> ids;
  for (int i = 0; i < 20; ++i)
    ids.push_back(add_song(music / ("s" + std::to_string(i) + ".mp3"), "S", std::string(100, 's')));
  // Both payloads are fetched before the unmount and checked after it, so a failed check on them
  // doesn't leave the tmpfs mounted.
  Json summary = export_and_wait(ids, "Mix", small);
  Json error = last("export-error");
  ::umount2(small.c_str(), MNT_DETACH);
  // The expected figure below rests on 4096-byte units, so another page size must stop the test
  // here.
  ASSERT_EQ(vfs.f_frsize, 4096u);
  EXPECT_TRUE(summary.is_null()) << summary;
  ASSERT_TRUE(error.is_string());
  // 20 × 4096 is 81,920 bytes, shown as 82 KB. The songs' plain 2,000 bytes would have fitted, and
  // one more unit for the playlist would have read 86 KB.
  std::string start = "Not enough space on " + small.string() + ": needs 82 KB, ";
  EXPECT_EQ(error.get<std::string>().substr(0, start.size()), start);
}

TEST_F(ExportJob, CancelStopsBeforeTheNextSongWithoutAPlaylist) {
  auto ids = add_songs(10);
  CancellingEvents events(app.state(), 2);
  app.state().services.events = &events;
  run_export(app.state(), library::export_entries_by_ids(app.state(), ids), "Mix", out);
  Json summary;
  std::vector<Json> progress;
  for (const auto& e : events.events()) {
    if (e.name == "export-progress") progress.push_back(e.payload);
    if (e.name == "export-finished") summary = e.payload;
  }
  EXPECT_EQ(summary["cancelled"], true);
  // The flag is set when the third song is reported, yet that song is still copied: its 103 bytes
  // are done in one piece, with no stop check in between. The cancel takes hold before song 4.
  EXPECT_EQ(summary["copied"], 3);
  // The closing report gives the full total even after a cancel, so `copied` in the summary is
  // what tells how far the job got.
  EXPECT_EQ(progress.back().dump(), R"({"done":10,"total":10,"current":""})");
  EXPECT_FALSE(fs::exists(out / "Mix" / "Mix.m3u"));
  EXPECT_FALSE(fs::exists(out / "Mix" / "04 - Song 4.mp3"));
  // A cancelled export is still remembered as the last one, which lets `reveal_export` open the
  // folder with the songs that were copied.
  EXPECT_EQ(app.state().last_export.lock()->value(), out / "Mix");
  auto [ok, value] = app.call("reveal_export");
  EXPECT_TRUE(ok);
  EXPECT_EQ(app.platform().revealed, std::vector<std::string>{(out / "Mix").string()});
}

TEST_F(ExportJob, NeverReplacesASongOfTheLibrary) {
  // The export folder is a library folder: "01 - Song 1.mp3" there is another song.
  fs::path album = music / "Mix";
  // The file there has 26 bytes and the song to export has 50, so the job can't treat it as an
  // equal copy and skip it. It must refuse to replace it.
  add_song(album / "01 - Song 1.mp3", "Other", "library song, do not touch");
  int64_t id = add_song(music / "s1.mp3", "Song 1", std::string(50, 'x'));
  // Destination `music` and name "Mix" make the export folder the same as `album`.
  Json summary = export_and_wait({id}, "Mix", music);
  ASSERT_EQ(summary["failed"].size(), 1u);
  EXPECT_EQ(read_file(album / "01 - Song 1.mp3"), "library song, do not touch");
}

TEST_F(ExportJob, NeverReplacesALaterSourceOfTheSameJob) {
  // The second song's file stands where the first song's copy would go.
  fs::path album = music / "Mix";
  // The title "B" in first place gives the copy the name "01 - B.mp3", which is the second song's
  // file.
  int64_t first = add_song(music / "a.mp3", "B", std::string(10, 'a'));
  int64_t second = add_song(album / "01 - B.mp3", "Second", std::string(20, 'b'));
  {
    auto conn = app.state().db.lock();
    // The second song's path now runs through a symlink, so comparing path texts would not reveal
    // that the copy's target is that song's file. The enclosing block releases the database lock
    // before the job starts.
    conn->prepare("UPDATE songs SET path = ?1 WHERE id = ?2")
        .bind_values((tmp / "alias" / "01 - B.mp3").string(), second)
        .exec();
  }
  fs::create_directory_symlink(album, tmp / "alias");
  Json summary = export_and_wait({first, second}, "Mix", music);
  EXPECT_EQ(summary["failed"].size(), 1u);
  EXPECT_EQ(read_file(album / "01 - B.mp3"), std::string(20, 'b'));
  // The second song is still exported, from the file that the first one was kept from replacing.
  EXPECT_EQ(read_file(album / "02 - Second.mp3"), std::string(20, 'b'));
}

TEST_F(ExportJob, AFolderThatCannotBeMadeEndsWithAnError) {
  auto ids = add_songs(1);
  // With a regular file as the destination, no folder can be made below it.
  write_file(tmp / "file", "x");
  Json summary = export_and_wait(ids, "Mix", tmp / "file");
  EXPECT_TRUE(summary.is_null());
  Json error = last("export-error");
  ASSERT_TRUE(error.is_string());
  // `rfind` with position 0 tests whether the text starts with this prefix. The system's reason
  // after it is left open.
  EXPECT_EQ(error.get<std::string>().rfind("Can't create " + (tmp / "file" / "Mix").string() + ": ", 0), 0u) << error;
  EXPECT_FALSE(export_job(app.state()).running.load());
  // A failed export isn't remembered, so there is no folder to reveal or eject.
  EXPECT_FALSE(app.state().last_export.lock()->has_value());
}

TEST_F(ExportJob, NotEnoughSpaceOnASmallDrive) {
  fs::path small = tmp / "small";
  fs::create_directories(small);
  if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "cannot mount a tmpfs here";
  std::vector<int64_t> ids;
  // Three songs of 400,000 bytes take 98 units of 4096 each, 1,204,224 bytes together, which is
  // shown as 1 MB.
  for (int i = 0; i < 3; ++i)
    ids.push_back(add_song(music / ("big" + std::to_string(i) + ".mp3"), "Big", std::string(400'000, 'b')));
  Json summary = export_and_wait(ids, "Mix", small);
  Json error = last("export-error");
  ::umount2(small.c_str(), MNT_DETACH);
  EXPECT_TRUE(summary.is_null());
  ASSERT_TRUE(error.is_string());
  std::string text = error.get<std::string>();
  std::string start = "Not enough space on " + small.string() + ": needs 1 MB, ";
  EXPECT_EQ(text.substr(0, start.size()), start);
  // The free amount depends on the tmpfs, so just its unit is checked.
  EXPECT_EQ(text.substr(text.size() - 8), " KB free");
}

TEST_F(ExportJob, CommandRefusals) {
  auto ids = add_songs(1);
  struct Case {
    Json args;
    const char* error;
  } cases[] = {
      {{{"songIds", Json::array()}, {"name", "x"}, {"destination", out.string()}}, "Nothing to export"},
      {{{"songIds", {9999}}, {"name", "x"}, {"destination", out.string()}}, "Nothing to export"},
      {{{"songIds", ids}, {"name", "x"}, {"destination", "relative/folder"}},
       "Choose the destination folder by its full path"},
      {{{"songIds", ids}, {"name", "x"}, {"destination", ""}}, "Choose the destination folder by its full path"},
  };
  // The cases cover an empty list, an id without a song, a relative folder and an empty one. A
  // refused command returns its message as the value.
  for (const auto& c : cases) {
    auto [ok, value] = app.call("export_songs", c.args);
    EXPECT_FALSE(ok);
    EXPECT_EQ(value, c.error) << c.args;
  }
  // Setting the flag by hand stands for a job under way, so the refusal doesn't depend on timing.
  export_job(app.state()).running.store(true);
  auto [ok, value] = app.call("export_songs", {{"songIds", ids}, {"name", "x"}, {"destination", out.string()}});
  EXPECT_EQ(value, "An export is already running");
  export_job(app.state()).running.store(false);
  EXPECT_EQ(app.call("reveal_export").second, "Nothing exported yet");
  EXPECT_EQ(app.call("eject_export_drive").second, "Nothing exported yet");
  // `cancel_export` succeeds with no export running and sets the flag all the same.
  EXPECT_TRUE(app.call("cancel_export").first);
  EXPECT_TRUE(export_job(app.state()).cancel.load());
}

TEST_F(ExportJob, AThreadThatCannotStartLeavesNoExportRunning) {
  auto ids = add_songs(1);
  set_thread_start_fault_for_tests(true);
  auto [ok, value] = app.call("export_songs", {{"songIds", ids}, {"name", "x"}, {"destination", out.string()}});
  // The fault is switched off before any check, so the export at the end of the test can start its
  // thread.
  set_thread_start_fault_for_tests(false);
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, "Resource temporarily unavailable (os error 11)");
  EXPECT_FALSE(export_job(app.state()).running.load());
  // Had the failed start left `running` set, this call would be refused with "An export is already
  // running".
  EXPECT_EQ(export_and_wait(ids, "x", out)["copied"], 1);
}

TEST_F(ExportJob, EjectNeedsARemovableDriveAndReportsTheToolsReason) {
  *app.state().last_export.lock() = out / "Mix";
  // The folder is set without an export, since the command goes by the remembered path. The
  // temporary folder is on no removable drive.
  EXPECT_EQ(app.call("eject_export_drive").second, "That folder isn't on a removable drive");
  EXPECT_TRUE(app.platform().ejected.empty());

  // The path must contain the current user's own name, because drives are recognised under that
  // user's folder in /run/media. No such drive has to exist: the test platform records the
  // request.
  struct passwd* pw = ::getpwuid(::geteuid());
  ASSERT_TRUE(pw);
  fs::path on_drive = fs::path("/run/media") / pw->pw_name / "USB" / "Mix";
  *app.state().last_export.lock() = on_drive;
  auto [ok, value] = app.call("eject_export_drive");
  EXPECT_TRUE(ok);
  EXPECT_EQ(value, "USB");
  // The mount point is ejected, not the export folder "Mix" inside it.
  EXPECT_EQ(app.platform().ejected.back(), on_drive.parent_path().string());
  app.platform().eject_answer = "target is busy";
  EXPECT_EQ(app.call("eject_export_drive").second, "Couldn't eject USB: target is busy");
}

}  // namespace
}  // namespace orvanta::exports
