// A song's listening fields mended in a written answer: the mended text is byte
// for byte the answer written afresh with the song's new fields.
#include "library/listening_text.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lib/json_text.hpp"
#include "library/records.hpp"

using namespace orvanta;
using namespace orvanta::library;

namespace {

// Songs whose texts hold what a careless search would take for a record of
// song 2 or one of its members, and ids that begin like 2.
std::vector<Song> sample_songs() {
  std::vector<Song> songs(5);
  const int64_t ids[] = {2, 20, 12, 2, 3};
  for (size_t i = 0; i < songs.size(); ++i) {
    Song& s = songs[i];
    s.id = ids[i];
    s.path = "/m/" + std::to_string(i) + ".mp3";
    s.title = "t";
    s.artist = "a";
    s.play_count = static_cast<int64_t>(i) * 4;
    s.rating = static_cast<int64_t>(i % 3);
  }
  songs[1].title = R"({"id":2,"path":"x","favorite":true,"playCount":7,"rating":1})";
  songs[2].path = "/m/,\"playCount\":3,\"rating\":5}\\";
  songs[2].composer = "\\";
  songs[3].title = "ends with a backslash \\";
  songs[3].favorite = true;
  songs[3].album = "A";
  songs[3].loudness = -7.25;
  songs[4].genre = "\xff bad,\"favorite\":";
  return songs;
}

// An answer as the playlist command writes it: the list's record (whose id is
// that of a song), the songs, the entry ids.
std::string answer(const std::vector<Song>& songs) {
  JsonWriter w;
  w.begin_object();
  w.key("playlist").begin_object().member("id", int64_t{2}).member("name", "n").end_object();
  w.key("songs");
  write_songs_json(w, songs);
  w.key("entryIds").begin_array();
  for (const Song& s : songs) w.value(s.id);
  w.end_array();
  w.end_object();
  return w.take();
}

TEST(library_listening_text, TheMendedTextIsTheAnswerWrittenWithTheNewFields) {
  struct Case {
    const char* what;
    int64_t song_id;
    Listening now;
  };
  const Case cases[] = {
      {"a repeated song's count gains a digit", 2, {true, 10, 5}},
      {"the same values", 2, {false, 0, 0}},
      {"a song whose id begins like another's", 20, {true, 123456789012, 1}},
      {"a song whose texts hold quotes and backslashes", 12, {false, 9, 4}},
      {"the last song, a count that loses digits", 3, {true, 0, 2}},
  };
  const std::vector<Song> songs = sample_songs();
  const auto kept = std::make_shared<const std::string>(answer(songs));
  for (const Case& c : cases) {
    std::vector<Song> changed = songs;
    for (Song& s : changed) {
      if (s.id != c.song_id) continue;
      s.favorite = c.now.favorite;
      s.play_count = c.now.play_count;
      s.rating = c.now.rating;
    }
    auto mended = with_listening(kept, c.song_id, c.now);
    ASSERT_NE(mended, nullptr) << c.what;
    EXPECT_EQ(*mended, answer(changed)) << c.what;
  }
  EXPECT_EQ(*kept, answer(songs)) << "the kept text is left as it was";
}

TEST(library_listening_text, ATextWithoutTheSongIsGivenBackAsItIs) {
  const auto kept = std::make_shared<const std::string>(answer(sample_songs()));
  for (int64_t absent : {1, 7, 22, -2}) EXPECT_EQ(with_listening(kept, absent, {true, 1, 1}), kept) << absent;
  const auto empty = std::make_shared<const std::string>(answer({}));
  EXPECT_EQ(with_listening(empty, 2, {true, 1, 1}), empty);
}

TEST(library_listening_text, ARecordNotLaidOutAsWrittenMendsNothing) {
  const std::string whole = answer(sample_songs());
  const std::string last = R"({"id":3,"path":)";
  const size_t at = whole.rfind(last);
  ASSERT_NE(at, std::string::npos);
  for (const std::string& text : {whole.substr(0, whole.find(",\"rating\":", at)),       // cut before its rating
                                  whole.substr(0, whole.find(",\"rating\":", at) + 10),  // cut inside it
                                  std::string(R"({"id":3,"path":"p","playCount":1,"rating":0})")})  // no favorite
    EXPECT_EQ(with_listening(std::make_shared<const std::string>(text), 3, {true, 1, 1}), nullptr) << text;
}

}  // namespace
