#pragma once
// A song's listening fields mended in a text of song records already written:
// a play, a rating or a favourite changes only these fields of one song, so an
// answer kept before it (a playlist of 10,000 songs, 5 MB) is made right by
// rewriting them in every record of that song instead of reading it all again.
#include <cstdint>
#include <memory>
#include <string>

namespace orvanta::library {

// The song record's listening fields (records.hpp), as the song's row holds them.
struct Listening {
  bool favorite = false;
  int64_t play_count = 0;
  int64_t rating = 0;
};

// `text`, holding song records as write_song_json writes them (among other
// values), with "favorite", "playCount" and "rating" of every record of
// `song_id` written as `now`: a new text, or `text` itself when it holds no
// record of the song. Null when a record of the song is not laid out as that
// writer lays it out.
std::shared_ptr<const std::string> with_listening(std::shared_ptr<const std::string> text, int64_t song_id,
                                                  const Listening& now);

}  // namespace orvanta::library
