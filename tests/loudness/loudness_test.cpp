// The loudness analysis: the ReplayGain shortcut, decoding and measuring the
// fixture formats, failures that mark a song failed, and the job's batches,
// events, states and status.
#include <gtest/gtest.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/xiphcomment.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <variant>

#include "lib/app_state.hpp"
#include "loudness/loudness_commands.hpp"
#include "loudness/loudness_job.hpp"
#include "loudness/loudness_run.hpp"
#include "loudness/measure.hpp"
#include "loudness/replaygain.hpp"
#include "support/test_support.hpp"

namespace orvanta::loudness {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Built from the source directory, so the tests find the files from any working directory.
const fs::path kFixtures = fs::path(ORVANTA_SOURCE_DIR) / "tests/fixtures/audio";

// One optional sign, a finite decimal number and an optional "dB", with white space allowed around
// them, including the no-break space U+00A0. An exponent is fine, but "1e999" overflows a double
// and is refused like "inf" and "nan". Text left after the number, as in "1,5 dB" or "1.5.2",
// refuses the whole value.
TEST(loudness_gain_text, NumberRule) {
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"-6.2 dB", -6.2},        {" +3.5dB ", 3.5},           {"1e1", 10.0},         {"-0.00", 0.0},
      {"2.5 \t", 2.5},          {"\u00A0-1 dB\u00A0", -1.0}, {"abc", std::nullopt}, {"", std::nullopt},
      {"dB", std::nullopt},     {"inf", std::nullopt},       {"nan", std::nullopt}, {"1e999", std::nullopt},
      {"1,5 dB", std::nullopt}, {"+-1", std::nullopt},       {"--1", std::nullopt}, {"1.5.2", std::nullopt},
  };
  for (const auto& c : cases) {
    auto v = parse_gain_text(c.text);
    EXPECT_EQ(v.has_value(), c.value.has_value()) << c.text;
    // The values are compared when both exist, so a mismatch reported above does not lead to
    // reading an empty optional.
    if (v && c.value) {
      EXPECT_DOUBLE_EQ(*v, *c.value) << c.text;
    }
  }
}

TEST(loudness_gain_text, IgnoresTheProcessLocale) {
  // A locale with a decimal comma must not change the reading of "1.5".
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  // Copied because a later `setlocale` call may overwrite the text that the returned pointer
  // refers to.
  std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  auto v = parse_gain_text("1.5 dB");
  // Restored before the assertions: a failing ASSERT leaves the function and would carry the
  // locale into later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  ASSERT_TRUE(v);
  EXPECT_DOUBLE_EQ(*v, 1.5);
}

TEST(loudness_measure, ReplayGainTagIsUsedWithoutDecoding) {
  TempDir dir;
  fs::copy_file(kFixtures / "tone.mp3", dir / "a.mp3");
  {
    // The `false` skips reading the audio properties, which are not needed to edit tags. The
    // enclosing block closes the file before it is measured.
    TagLib::MPEG::File f((dir / "a.mp3").c_str(), false);
    auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
    frame->setDescription("REPLAYGAIN_TRACK_GAIN");
    frame->setText("-6.2 dB");
    // The tag takes ownership of the frame, so it is not deleted here.
    f.ID3v2Tag(true)->addFrame(frame);
    f.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone);
  }
  auto r = measure_loudness((dir / "a.mp3").string());
  ASSERT_TRUE(std::holds_alternative<Measured>(r));
  // The gain is turned back into a loudness against the -18 LUFS reference: -18 - (-6.2) = -11.8.
  // With no peak tag, the peak is taken as 1.0.
  EXPECT_NEAR(std::get<Measured>(r).loudness, -11.8, 1e-9);
  EXPECT_DOUBLE_EQ(std::get<Measured>(r).peak, 1.0);

  fs::copy_file(kFixtures / "cover.flac", dir / "b.flac");
  {
    TagLib::FLAC::File f((dir / "b.flac").c_str(), false);
    // "loud" is not a number, so the shortcut does not apply and the file is decoded. The peak tag
    // of 0.5 lies above the tone's real peak, so using it would show.
    f.xiphComment(true)->addField("REPLAYGAIN_TRACK_GAIN", "loud");
    f.xiphComment(true)->addField("REPLAYGAIN_TRACK_PEAK", "0.5");
    f.save();
  }
  auto d = measure_loudness((dir / "b.flac").string());
  ASSERT_TRUE(std::holds_alternative<Measured>(d));
  EXPECT_LT(std::get<Measured>(d).peak, 0.5);  // decoded: the tag's peak was not used
}

TEST(loudness_measure, DecodesEveryFixtureFormat) {
  // Every fixture holds the same quiet tone: each format must measure like the PCM original.
  auto ref = decode_and_measure((kFixtures / "tone.aiff").string());
  ASSERT_TRUE(std::holds_alternative<Measured>(ref));
  const Measured pcm = std::get<Measured>(ref);
  // Ties the reference to an absolute level. The other formats are compared only with this result,
  // so without it an error common to all of them would go unseen.
  EXPECT_NEAR(pcm.loudness, -41.5, 2.0);
  for (const char* name : {"tone.mp3", "cover.mp3", "tone.m4a", "cover.m4a", "tone.aac", "tone.ogg", "cover.flac",
                           "untagged.flac", "tone.aiff", "tone.wav"}) {
    auto r = decode_and_measure((kFixtures / name).string());
    // The streamed text is evaluated only on failure, when the result does hold a string; on
    // success `std::get` would throw here.
    ASSERT_TRUE(std::holds_alternative<Measured>(r)) << name << ": " << std::get<std::string>(r);
    const auto& m = std::get<Measured>(r);
    // The tolerances leave room for the changes that lossy encoding makes.
    EXPECT_NEAR(m.loudness, pcm.loudness, 1.5) << name;
    EXPECT_NEAR(m.peak, pcm.peak, 0.012) << name;
  }
}

// Builds a mono 16-bit PCM file in memory, with a 44-byte header followed by zero samples. One
// second is 8000 samples or 16000 data bytes, so the RIFF size field is 16036, the file length
// less its first 8 bytes.
std::string silent_wav(double seconds) {
  const uint32_t rate = 8000, n = static_cast<uint32_t>(rate * seconds), data = n * 2;
  std::string w = "RIFF";
  // WAV fields are little-endian and the bytes are copied in host order, so this relies on a
  // little-endian machine.
  auto u32 = [&](uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
  u32(36 + data);
  w += "WAVEfmt ";
  u32(16);
  // The format fields follow in fixed order: PCM, one channel, sample rate, bytes per second
  // (16000), bytes per frame (2) and bits per sample.
  u16(1);
  u16(1);
  u32(rate);
  u32(rate * 2);
  u16(2);
  u16(16);
  w += "data";
  u32(data);
  w.append(data, '\0');
  return w;
}

TEST(loudness_measure, DamagedMiddleIsSkippedAndTheRestMeasured) {
  TempDir dir;
  std::string data = test::read_file(kFixtures / "cover.flac");
  // Overwrites 100 bytes three quarters of the way in, which leaves the headers at the front and
  // the end of the stream intact.
  for (size_t i = data.size() * 3 / 4; i < data.size() * 3 / 4 + 100; ++i) data[i] = static_cast<char>(i * 7);
  test::write_file(dir / "damaged.flac", data);
  auto r = decode_and_measure((dir / "damaged.flac").string());
  ASSERT_TRUE(std::holds_alternative<Measured>(r)) << std::get<std::string>(r);
  // The tone measures about -41.5, so a result above -30 would mean that the damaged bytes were
  // measured as loud noise.
  EXPECT_LT(std::get<Measured>(r).loudness, -30);
}

// Silence, junk, an absent file and a directory all come back as a text, not as an exception. The
// job depends on this to mark one song failed and go on with the next.
TEST(loudness_measure, FailuresAreTexts) {
  TempDir dir;
  test::write_file(dir / "silence.wav", silent_wav(1.0));
  test::write_file(dir / "junk.mp3", "this is not audio");
  fs::create_directory(dir / "folder.flac");
  for (const auto& p : {dir / "silence.wav", dir / "junk.mp3", dir / "missing.ogg", dir / "folder.flac"}) {
    auto r = measure_loudness(p.string());
    EXPECT_TRUE(std::holds_alternative<std::string>(r)) << p;
  }
  EXPECT_EQ(std::get<std::string>(measure_loudness((dir / "silence.wav").string())), "silent");
}

// Adds `n` present songs and after them `missing` ones, numbered on without a gap. The loudness
// state is not set, so the rows start with the column's default, which is the pending state.
void add_songs(AppState& state, int n, int missing = 0) {
  auto conn = state.db.lock();
  for (int i = 0; i < n + missing; ++i)
    conn->prepare("INSERT INTO songs (path, title, artist, date_added, missing) VALUES (?1, 'T', 'A', 0, ?2)")
        .bind_values("/music/song" + std::to_string(i) + ".mp3", i >= n ? 1 : 0)
        .exec();
}

// Collects the `done` values in the order sent, and checks on the way that the total stays the
// same and that "done" is the first key of each payload.
std::vector<int64_t> progress_done(test::RecordingEvents& ev, int64_t total) {
  std::vector<int64_t> done;
  for (const auto& e : ev.events())
    if (e.name == "loudness-progress") {
      EXPECT_EQ(e.payload["total"], total);
      EXPECT_EQ(e.payload.begin().key(), "done");
      done.push_back(e.payload["done"].get<int64_t>());
    }
  return done;
}

TEST(loudness_job, MeasuresInBatchesAndReportsProgress) {
  test::TestApp app;
  add_songs(app.state(), 40, 2);
  // The caller sets the flag before the run, and the run clears it at the end. The tests below do
  // the same.
  loudness_job(app.state()).running = true;
  run_loudness_analysis(app.state(), [](const std::string& path) -> MeasureResult {
    if (path.ends_with("7.mp3")) return std::string("broken");
    return Measured{-14.0, 0.9};
  });
  // One report comes before any work, then one after each batch of 16: 0, 16, 32 and the remaining
  // 8, which makes 40.
  EXPECT_EQ(progress_done(app.events(), 40), (std::vector<int64_t>{0, 16, 32, 40}));
  EXPECT_EQ(app.events().count("loudness-finished"), 1u);
  EXPECT_EQ(app.events().events().back().name, "loudness-finished");
  EXPECT_FALSE(loudness_job(app.state()).running.load());
  {
    auto conn = app.state().db.lock();
    // A comparison in SQLite gives 0 or 1, so each SUM counts the matching rows. Where loudness is
    // NULL the comparison is NULL too, and SUM skips it.
    auto st = conn->prepare(
        "SELECT SUM(loudness_state = 1), SUM(loudness_state = 2), SUM(loudness_state = 0), "
        "SUM(loudness = -14.0 AND peak = 0.9) FROM songs");
    st.step();
    EXPECT_EQ(st.get_i64(0), 36);  // song7, 17, 27, 37 failed
    EXPECT_EQ(st.get_i64(1), 4);
    EXPECT_EQ(st.get_i64(2), 2);  // the missing songs stay pending
    EXPECT_EQ(st.get_i64(3), 36);
  }
  // Failed songs count as measured, since they are done with: 36 + 4 = 40. The two missing songs
  // are not in the total.
  EXPECT_EQ(dump_json(loudness_status(app.state())), R"({"measured":40,"total":40,"running":false})");
}

// Without pending songs even the opening report of 0 is left out, but the finished event is still
// sent, so a listener waiting for it is not left hanging.
TEST(loudness_job, NothingPendingSendsOnlyFinished) {
  test::TestApp app;
  loudness_job(app.state()).running = true;
  run_loudness_analysis(app.state(), [](const std::string&) -> MeasureResult { return Measured{}; });
  EXPECT_EQ(app.events().count("loudness-progress"), 0u);
  EXPECT_EQ(app.events().count("loudness-finished"), 1u);
  EXPECT_FALSE(loudness_job(app.state()).running.load());
  auto [ok, status] = app.call("loudness_status");
  EXPECT_TRUE(ok);
  EXPECT_EQ(dump_json(status), R"({"measured":0,"total":0,"running":false})");
}

TEST(loudness_job, DatabaseFailureStillClearsTheFlagAndFinishes) {
  test::TestApp app;
  TempDir dir;
  // The connection the application already holds stays open; what fails is opening the database
  // again from this path.
  app.state().db_path = dir.path() / "file" / "library.db";  // below a regular file: ENOTDIR
  test::write_file(dir / "file", "x");
  loudness_job(app.state()).running = true;
  testing::internal::CaptureStderr();
  run_loudness_analysis(app.state(), [](const std::string&) -> MeasureResult { return Measured{}; });
  std::string err = testing::internal::GetCapturedStderr();
  // `rfind` with position 0 can match at the start alone, so this checks the prefix and leaves the
  // rest of the message free.
  EXPECT_EQ(err.rfind("loudness: ", 0), 0u) << err;
  EXPECT_FALSE(loudness_job(app.state()).running.load());
  EXPECT_EQ(app.events().count("loudness-finished"), 1u);
}

TEST(loudness_job, MeasuresRealFilesEndToEnd) {
  test::TestApp app;
  TempDir dir;
  fs::copy_file(kFixtures / "tone.ogg", dir / "a.ogg");
  test::write_file(dir / "b.wav", silent_wav(1.0));
  {
    auto conn = app.state().db.lock();
    for (const char* name : {"a.ogg", "b.wav"})
      conn->prepare("INSERT INTO songs (path, title, artist, date_added) VALUES (?1, 'T', 'A', 0)")
          .bind_values((dir / name).string())
          .exec();
  }
  loudness_job(app.state()).running = true;
  // The rows are read straight afterwards, so the test relies on the analysis being complete when
  // this call returns.
  start_loudness_analysis(app.state());
  auto conn = app.state().db.lock();
  auto st = conn->prepare("SELECT loudness_state, loudness FROM songs ORDER BY path");
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.get_i64(0), 1);
  EXPECT_LT(st.get_f64(1), -30);
  ASSERT_TRUE(st.step());
  // Silence has no loudness to store, so "b.wav" ends in the failed state 2, while "a.ogg" is
  // measured and gets state 1.
  EXPECT_EQ(st.get_i64(0), 2);
}

}  // namespace
}  // namespace orvanta::loudness
