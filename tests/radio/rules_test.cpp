// The radio's pure rules: request lines, ICY headers and titles, playlists.
#include <gtest/gtest.h>

#include <string>

#include "radio/icy.hpp"
#include "radio/playlist.hpp"
#include "radio/radio_text.hpp"
#include "radio/relay_request.hpp"

namespace orvanta::radio {
namespace {

const std::string kToken = "0123456789abcdef0123456789abcdef";

struct RequestCase {
  const char* name;
  std::string head;
  bool answered;  // false: closed without an answer
  bool is_head;
  bool token_ok;
  std::string key;
};

TEST(RelayRequest, RequestLines) {
  const RequestCase cases[] = {
      {"get", "GET /stream/k1?t=" + kToken + " HTTP/1.1\r\n\r\n", true, false, true, "k1"},
      {"head", "HEAD /stream/k1?t=" + kToken + " HTTP/1.1\r\n\r\n", true, true, true, "k1"},
      {"other parts", "GET /stream/k?a=1&t=" + kToken + "&b HTTP/1.1\r\n\r\n", true, false, true, "k"},
      {"no query", "GET /stream/k1 HTTP/1.1\r\n\r\n", true, false, false, "k1"},
      {"upper name", "GET /stream/k1?T=" + kToken + " HTTP/1.1\r\n\r\n", true, false, false, "k1"},
      {"one char off", "GET /stream/k1?t=" + kToken.substr(0, 31) + "0 HTTP/1.1\r\n\r\n", true, false, false, "k1"},
      {"token prefix", "GET /stream/k1?t=" + kToken + "x HTTP/1.1\r\n\r\n", true, false, false, "k1"},
      {"outside stream", "GET /other?t=" + kToken + " HTTP/1.1\r\n\r\n", true, false, true, ""},
      {"bare prefix", "GET /stream/?t=" + kToken + " HTTP/1.1\r\n\r\n", true, false, true, ""},
      {"not decoded", "GET /stream/a%20b?t=" + kToken + " HTTP/1.1\r\n\r\n", true, false, true, "a%20b"},
      {"tabs between", "GET\t/stream/k?t=" + kToken + "\r\n\r\n", true, false, true, "k"},
      {"lower method", "get /stream/k1?t=" + kToken + " HTTP/1.1\r\n\r\n", false, false, false, ""},
      {"put", "PUT /stream/k1?t=" + kToken + " HTTP/1.1\r\n\r\n", false, false, false, ""},
      {"one word", "GET\r\n\r\n", false, false, false, ""},
  };
  for (const auto& c : cases) {
    auto r = parse_relay_request(c.head, kToken);
    ASSERT_EQ(r.has_value(), c.answered) << c.name;
    if (!r) continue;
    EXPECT_EQ(r->head, c.is_head) << c.name;
    EXPECT_EQ(r->token_ok, c.token_ok) << c.name;
    EXPECT_EQ(r->key, c.key) << c.name;
  }
}

TEST(RelayRequest, HeadEndAndToken) {
  EXPECT_FALSE(head_complete("GET / HTTP/1.1\r\n"));
  EXPECT_TRUE(head_complete("GET / HTTP/1.1\r\n\r\n"));
  EXPECT_TRUE(head_complete("\r\n\r\n"));
  std::string a = make_relay_token(), b = make_relay_token();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
  EXPECT_EQ(relay_url(4321, "radio-1", kToken), "http://127.0.0.1:4321/stream/radio-1?t=" + kToken);
}

TEST(Icy, Metaint) {
  const std::pair<std::optional<std::string>, uint64_t> cases[] = {
      {"16000", 16000},
      {" 16000\t", 16000},
      {"+16000", 16000},
      {"-16000", 0},
      {"16k", 0},
      {"", 0},
      {std::nullopt, 0},
      {"+", 0},
      {"0", 0},
      {"18446744073709551615", 18446744073709551615ull},
      {"18446744073709551616", 0},
      {"16\xC3\xA9", 0},
      {"1 6", 0},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(parse_icy_metaint(value), want) << value.value_or("(none)");
}

TEST(Icy, ContentType) {
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {"audio/aacp", "audio/aacp"},
      {"application/ogg", "application/ogg"},
      {"audio/mpeg; charset=x", "audio/mpeg; charset=x"},
      {"application/octet-stream", "audio/mpeg"},
      {"text/html", "audio/mpeg"},
      {"audio", "audio/mpeg"},
      {"Audio/MPEG", "audio/mpeg"},
      {"audio/\xC3\xA9", "audio/mpeg"},
      {std::nullopt, "audio/mpeg"},
  };
  for (const auto& [value, want] : cases) EXPECT_EQ(stream_content_type(value), want) << value.value_or("(none)");
}

std::string block(const std::string& text) {
  std::string b = text;
  b.resize((b.size() + 15) / 16 * 16, '\0');
  return b;
}

TEST(Icy, StreamTitles) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {block("StreamTitle='Artist - Song';StreamUrl='x';"), "Artist - Song"},
      {block("StreamTitle='';"), std::nullopt},
      {block("StreamTitle=' - ';"), std::nullopt},
      {block("StreamUrl='x';"), std::nullopt},
      {block("StreamTitle='  Cut off by the end"), "Cut off by the end"},
      {block("StreamTitle='Don't Stop';"), "Don't Stop"},
      {block("StreamTitle='\xC9t\xE9 - Caf\xE9';"), "\u00c9t\u00e9 - Caf\u00e9"},  // Latin-1, the servers' default
      {block("StreamTitle='Sigur R\xF3s - \x93Hopp\xEDpolla\x94';"), "Sigur R\u00f3s - \u201cHopp\u00edpolla\u201d"},
      {block("StreamTitle='Sigur R\xC3\xB3s';StreamUrl='\xFF';"), "Sigur R\u00f3s"},  // the title's own bytes decide
      {block("StreamTitle='\xA0"
             "Caf\xE9\xA0';"),
       "Caf\u00e9"},  // trimmed after decoding
      {block("StreamTitle='\xE0\xAE\xA4\xE0\xAE\xAE\xE0\xAE\xBF\xE0\xAE\xB4\xE0\xAF\x8D';"),
       "\xE0\xAE\xA4\xE0\xAE\xAE\xE0\xAE\xBF\xE0\xAE\xB4\xE0\xAF\x8D"},
      {block("StreamTitle='1999';"), "1999"},
  };
  for (const auto& [b, want] : cases) EXPECT_EQ(parse_stream_title(b), want) << b;
}

TEST(Icy, TitlesReportedOncePerChange) {
  TitleTracker t;
  auto a = block("StreamTitle='A';"), b = block("StreamTitle='B';"), none = block("StreamTitle='';");
  EXPECT_EQ(t.next(a), "A");
  EXPECT_EQ(t.next(a), std::nullopt);
  EXPECT_EQ(t.next(none), std::nullopt);
  EXPECT_EQ(t.next(a), std::nullopt);  // an empty block leaves the last title
  EXPECT_EQ(t.next(b), "B");
  EXPECT_EQ(t.next(a), "A");
}

TEST(Icy, TitlesWithoutControlCharacters) {
  using namespace std::string_literals;
  // Titles of servers that leak line breaks, terminal codes and padding into the field.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {block("StreamTitle='Artist\r\nSong';"), "Artist Song"},
      {block("StreamTitle='Artist\r\n - \r\nSong';"), "Artist - Song"},
      {block("StreamTitle='Artist\n\n\nSong';"), "Artist Song"},
      {block("StreamTitle='Art\x1B[1mist\x1B[0m - Song';"), "Art[1mist[0m - Song"},
      {block("StreamTitle='Ding\x07"
             "Dong';"),
       "DingDong"},
      {block("StreamTitle='A\0B \0 C';"s), "AB C"},
      {block("StreamTitle='Artist\t-\tSong';"), "Artist - Song"},
      {block("StreamTitle='\r\n Song \x1B\r\n';"), "Song"},
      {block("StreamTitle='\x1B\x07\r\n';"), std::nullopt},
      // C1 controls arrive as UTF-8 (U+0085 is a line break, U+009B a terminal code)...
      {block("StreamTitle='Artist\xC2\x85Song\xC2\x9B';"), "Artist Song"},
      {block("StreamTitle='Line\xE2\x80\xA8"
             "Break';"),
       "Line Break"},
      // ...while the same bytes outside UTF-8 are Windows-1252 letters, and its five
      // unassigned bytes are C1 controls.
      {block("StreamTitle='Caf\xE9 \x85 \x9B';"), "Caf\u00e9 \u2026 \u203a"},
      {block("StreamTitle='Caf\xE9\x81\x8D\x8F\x90\x9D';"), "Caf\u00e9"},
      // Spacing without controls stays as the station sends it.
      {block("StreamTitle='Artist  -  Song';"), "Artist  -  Song"},
  };
  for (const auto& [b, want] : cases) EXPECT_EQ(parse_stream_title(b), want) << b;
  EXPECT_EQ(without_controls("ok \xFF\x01\xFE"), "ok \xFF\xFE");  // ill-formed bytes are kept
}

// A stream of `blocks` intervals of audio, each followed by a length byte and block.
struct Stream {
  std::string bytes, audio;
  std::vector<std::string> blocks;
};

Stream make_stream(size_t interval, const std::vector<std::string>& metas) {
  Stream s;
  for (size_t i = 0; i < metas.size(); ++i) {
    std::string audio(interval, '\0');
    for (size_t j = 0; j < interval; ++j) audio[j] = static_cast<char>((i * 131 + j * 7) & 0xFF);
    s.audio += audio;
    s.bytes += audio;
    std::string m = metas[i].empty() ? "" : block(metas[i]);
    s.bytes += static_cast<char>(m.size() / 16);
    s.bytes += m;
    if (!m.empty()) s.blocks.push_back(m);
  }
  return s;
}

TEST(Icy, ControlCharactersInTitlesLeaveTheAudioAsItIs) {
  std::string audio, title;
  using namespace std::string_literals;
  std::vector<std::string> metas = {
      "StreamTitle='A\r\n\x1B\x07"
      "B\0\xC2\x85';"s};
  Stream s = make_stream(64, metas);
  TitleTracker tracker;
  IcyStripper strip(
      64,
      [&](const char* d, size_t n) {
        audio.append(d, n);
        return true;
      },
      [&](std::string_view b) { title = tracker.next(b).value_or(""); });
  ASSERT_TRUE(strip.feed(s.bytes.data(), s.bytes.size()));
  EXPECT_EQ(audio, s.audio);
  EXPECT_EQ(title, "A B");
}

TEST(Icy, StripperAtAnyChunking) {
  for (size_t interval : {100u, 16000u}) {
    std::vector<std::string> metas = {"StreamTitle='One';", "", "StreamTitle='Two';", std::string(4000, 'x')};
    Stream s = make_stream(interval, metas);
    for (size_t chunk : {1u, 7u, 100u, 101u, 4096u, 8192u, 70000u}) {
      std::string audio;
      std::vector<std::string> blocks;
      size_t largest = 0;
      bool straddled = false;
      IcyStripper strip(
          interval,
          [&](const char* d, size_t n) {
            // A piece never crosses the end of an interval.
            if (audio.size() / interval != (audio.size() + n - 1) / interval) straddled = true;
            audio.append(d, n);
            largest = std::max(largest, n);
            return true;
          },
          [&](std::string_view b) { blocks.emplace_back(b); });
      for (size_t off = 0; off < s.bytes.size(); off += chunk)
        ASSERT_TRUE(strip.feed(s.bytes.data() + off, std::min(chunk, s.bytes.size() - off)));
      EXPECT_EQ(audio, s.audio) << interval << "/" << chunk;
      EXPECT_EQ(blocks, s.blocks) << interval << "/" << chunk;
      EXPECT_LE(largest, std::min<size_t>(interval, 8192)) << interval << "/" << chunk;
      EXPECT_FALSE(straddled);
    }
  }
}

TEST(Icy, LongestBlockAndNoInterval) {
  std::string bytes(10, 'a');
  bytes += static_cast<char>(255);
  bytes += std::string(4080, 'm');
  bytes += std::string(10, 'b');
  std::string audio;
  std::vector<size_t> sizes;
  IcyStripper strip(
      10,
      [&](const char* d, size_t n) {
        audio.append(d, n);
        return true;
      },
      [&](std::string_view b) { sizes.push_back(b.size()); });
  strip.feed(bytes.data(), bytes.size());
  EXPECT_EQ(audio, std::string(10, 'a').append(10, 'b'));
  EXPECT_EQ(sizes, std::vector<size_t>{4080});

  std::string plain(20000, 'p'), out;
  IcyStripper none(
      0,
      [&](const char* d, size_t n) {
        out.append(d, n);
        return n <= 8192;
      },
      [](std::string_view) {});
  EXPECT_TRUE(none.feed(plain.data(), plain.size()));
  EXPECT_EQ(out, plain);
}

TEST(Playlist, LinkKinds) {
  const std::pair<const char*, LinkKind> cases[] = {
      {"http://x/live.m3u8", LinkKind::Hls},
      {"http://x/LIVE.M3U8?a=1", LinkKind::Hls},
      {"http://x/list.PLS", LinkKind::Playlist},
      {"http://x/list.m3u", LinkKind::Playlist},
      {"http://x/a.mp3?b=.pls", LinkKind::Stream},
      {"http://x/stream", LinkKind::Stream},
      {"http://x/list.m3u?x=.m3u8", LinkKind::Playlist},
  };
  for (const auto& [url, kind] : cases) EXPECT_EQ(link_kind(url), kind) << url;
}

TEST(Playlist, StreamEntries) {
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"[playlist]\nNumberOfEntries=1\nFile1=http://s/one\nTitle1=http://not/this\n", "http://s/one"},
      {"[playlist]\r\nTitle1=http://not/this\r\nfile1 = https://s/two \r\n", "https://s/two"},
      {"#EXTM3U\n#EXTINF:-1,Station\nhttps://s/three\n", "https://s/three"},
      {"#EXTM3U\n  \n# http://comment\n", std::nullopt},
      {"HTTP://upper/case\nhttp://lower/case", "http://lower/case"},
      {"Length1=-1\nhttp://s/a=b", "http://s/a=b"},
      {"", std::nullopt},
  };
  for (const auto& [body, want] : cases) EXPECT_EQ(playlist_stream(body), want) << body;
}

}  // namespace
}  // namespace orvanta::radio
