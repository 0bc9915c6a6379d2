// The HTTP-free rules of the bridge: ranges, Host/Origin, the key, encodings,
// URL decoding, the page-path lookup and the turns for large bodies.
#include <gtest/gtest.h>

#include <atomic>
#include <future>

#include "shell/asset_lookup.hpp"
#include "shell/body_turns.hpp"
#include "shell/bridge_access.hpp"
#include "shell/byte_range.hpp"
#include "shell/url_text.hpp"

namespace orvanta::shell {
namespace {

// Both ends of a range are inclusive: "bytes=-5" of 100 bytes is the last five, so 95 to 99. An
// end past the file is cut to the last byte, and a suffix longer than the file means all of it. A
// start at or beyond the size is Unsatisfiable, even when its digits overflow uint64_t. Malformed,
// reversed or multiple ranges give Whole, as if no range had been asked for.
TEST(shell_byte_range, ParsesSingleRangesAgainstTheFileSize) {
  using K = ByteRange::Kind;
  struct Case {
    const char* header;
    uint64_t size;
    K kind;
    uint64_t first, last;
  } cases[] = {
      {"bytes=0-9", 100, K::Part, 0, 9},
      {"bytes=90-", 100, K::Part, 90, 99},
      {"bytes=-5", 100, K::Part, 95, 99},
      {"bytes=-500", 100, K::Part, 0, 99},
      {"bytes=95-2000", 100, K::Part, 95, 99},
      {"Bytes = 5 - 5", 100, K::Part, 5, 5},
      {"bytes=99999999999999999999999-", 100, K::Unsatisfiable, 0, 0},
      {"bytes=100-", 100, K::Unsatisfiable, 0, 0},
      {"bytes=-0", 100, K::Unsatisfiable, 0, 0},
      {"bytes=0-", 0, K::Unsatisfiable, 0, 0},
      {"bytes=9-3", 100, K::Whole, 0, 0},
      {"bytes=0-1,5-6", 100, K::Whole, 0, 0},
      {"items=0-9", 100, K::Whole, 0, 0},
      {"bytes=a-9", 100, K::Whole, 0, 0},
      {"bytes=5", 100, K::Whole, 0, 0},
  };
  for (const auto& c : cases) {
    ByteRange r = parse_byte_range(c.header, c.size);
    EXPECT_EQ(r.kind, c.kind) << c.header;
    // The bounds mean something only for Part; the zeros in the other rows are fillers and are not
    // compared.
    if (c.kind == K::Part) {
      EXPECT_EQ(r.first, c.first) << c.header;
      EXPECT_EQ(r.last, c.last) << c.header;
    }
  }
}

// Host is a bare name with a port, Origin also has the http scheme. The whole value must match: a
// missing or different port, a trailing slash or a longer name that merely begins like ours fails.
// Letter case in the host name does not count.
TEST(shell_bridge_access, HostAndOriginMustNameThisServer) {
  struct Case {
    const char* value;
    bool host_ok;
    bool origin_ok;
  } cases[] = {
      {"127.0.0.1:4000", true, false},
      {"localhost:4000", true, false},
      {"LocalHost:4000", true, false},
      {"http://127.0.0.1:4000", false, true},
      {"http://localhost:4000", false, true},
      {"127.0.0.1:4001", false, false},
      {"127.0.0.1", false, false},
      {"evil.com:4000", false, false},
      {"127.0.0.1:4000.evil.com", false, false},
      {"https://127.0.0.1:4000", false, false},
      {"http://127.0.0.1:4000/", false, false},
      {"null", false, false},
      {"", false, false},
  };
  // Each value goes through both checks, so a row also shows that the form right for one header is
  // refused for the other.
  for (const auto& c : cases) {
    EXPECT_EQ(host_allowed(c.value, 4000), c.host_ok) << c.value;
    EXPECT_EQ(origin_allowed(c.value, 4000), c.origin_ok) << c.value;
  }
}

// Either header is enough, and a wrong cookie does not spoil a right Bearer key. The cookie's name
// must match whole, port included, so 4001, 40000 and a prefixed name all fail. The key must match
// at its full length: 63 of its characters, or 65, are refused.
TEST(shell_bridge_access, KeyComesFromCookieOrBearer) {
  const std::string key = make_bridge_key(), other = make_bridge_key();
  struct Case {
    std::string cookie, authorization;
    bool ok;
  } cases[] = {
      {"orvanta_key_4000=" + key, "", true},
      {"theme=dark; orvanta_key_4000=" + key + "; x=1", "", true},
      {"orvanta_key_4001=" + other + "; orvanta_key_4000=" + key, "", true},
      {"", "Bearer " + key, true},
      {"", "bearer " + key, true},
      {"orvanta_key_4000=wrong", "Bearer " + key, true},
      {"", "", false},
      {"orvanta_key=" + key, "", false},
      {"orvanta_key_4001=" + key, "", false},
      {"orvanta_key_40000=" + key, "", false},
      {"orvanta_key_4000=" + key.substr(0, 63), "", false},
      {"orvanta_key_4000=" + key + "0", "", false},
      {"xorvanta_key_4000=" + key, "", false},
      {"", "Basic " + key, false},
      {"", key, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(carries_key(c.cookie, c.authorization, key, 4000), c.ok) << c.cookie << c.authorization;
  // Browsers share cookies between the ports of one host, so the port in the name keeps two
  // servers from overwriting each other's key.
  EXPECT_EQ(key_cookie_name(4000), "orvanta_key_4000");
}

TEST(shell_bridge_access, KeysAre256RandomBitsInHex) {
  std::string a = make_bridge_key(), b = make_bridge_key();
  // One hex digit holds 4 bits, so 256 bits take 64 digits.
  EXPECT_EQ(a.size(), 64u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

TEST(shell_bridge_access, BrotliAcceptance) {
  struct Case {
    const char* header;
    bool br;
  } cases[] = {
      {"gzip, deflate, br", true}, {"br", true},           {"BR;q=0.5", true}, {"gzip", false},
      {"br;q=0", false},           {"br; q=0.000", false}, {"", false},        {"brotli", false},
  };
  // The coding name is compared whole and without regard to case, so "brotli" is not "br". A
  // weight of zero, however many decimals it has, means the client refuses that coding.
  for (const auto& c : cases) EXPECT_EQ(accepts_brotli(c.header), c.br) << c.header;
}

// The two functions differ on '+': percent_decode keeps it, while query_param turns it into a
// space.
TEST(shell_url_text, DecodesPathsAndQueries) {
  EXPECT_EQ(percent_decode("%2Fhome%2Fa%20b%2Bc+d.mp3"), "/home/a b+c+d.mp3");
  EXPECT_EQ(percent_decode("plugin%3Aevent%7Clisten"), "plugin:event|listen");
  // Malformed escapes such as %zz and the cut-off %4 stay as written. %FF becomes a raw byte, so a
  // decoded string need not be valid UTF-8 and callers must allow for that.
  EXPECT_EQ(percent_decode("%E2%82%AC%FF%zz%4"), "\xE2\x82\xAC\xFF%zz%4");
  EXPECT_EQ(query_param("key=abc&window=mini", "window"), "mini");
  EXPECT_EQ(query_param("window=a+b%21", "window"), "a b!");
  // Names are compared whole, so "keys" does not answer for "key".
  EXPECT_EQ(query_param("keys=1&key=2", "key"), "2");
  // A parameter present without a value gives an empty string; only an absent one gives nullopt,
  // as the next check shows.
  EXPECT_EQ(query_param("key", "key"), "");
  EXPECT_EQ(query_param("other=1", "key"), std::nullopt);
}

TEST(shell_asset_lookup, PagePathsFallBackToTheEntryPage) {
  auto entry = find_asset("/index.html");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->mime, "text/html");
  EXPECT_NE(decompress_asset(*entry).find("<div id=\"root\">"), std::string::npos);
  // plain_size is the length after decompression, so it can serve as the length of an uncompressed
  // answer.
  EXPECT_EQ(decompress_asset(*entry).size(), entry->plain_size);
  // An unknown path gives the entry page instead of a null result, even when it looks like a
  // script.
  for (const char* path : {"/", "", "/index", "/no/such/page", "/assets/missing.js"})
    EXPECT_EQ(resolve_page_path(path)->path, "/index.html") << path;
  // find_asset itself is exact; the fallback belongs to resolve_page_path alone.
  EXPECT_FALSE(find_asset("/index"));
}

TEST(shell_asset_lookup, MimeByExtension) {
  struct Case {
    const char* path;
    const char* mime;
  } cases[] = {
      {"/index.html", "text/html"},
      {"/assets/a.JS", "text/javascript"},
      {"/assets/a.css", "text/css"},
      {"/cassette.svg", "image/svg+xml"},
      {"/m/a.flac", "audio/flac"},
      {"/m/a.mp3", "audio/mpeg"},
      {"/m/a.m4a", "audio/mp4"},
      {"/m/cover.jpg", "image/jpeg"},
      {"/m.dir/noext", "application/octet-stream"},
  };
  // The extension is taken from the last path segment, ignoring case: the dot in "/m.dir/noext"
  // belongs to the folder, so that file counts as having none.
  for (const auto& c : cases) EXPECT_EQ(mime_for_path(c.path), c.mime) << c.path;
}

// This lookup is narrower than mime_for_path: .html, .js and .css lose their own types here and go
// out as plain bytes, so a browser does not open such a file from a music folder as a page.
TEST(shell_bridge_access, MusicFolderFilesAreServedAsAudioImagesOrBytes) {
  struct Case {
    const char* path;
    const char* mime;
  } cases[] = {
      {"/m/a.mp3", "audio/mpeg"},
      {"/m/a.FLAC", "audio/flac"},
      {"/m/cover.png", "image/png"},
      {"/m/x.svg", "image/svg+xml"},
      {"/m/x.html", "application/octet-stream"},
      {"/m/x.htm", "application/octet-stream"},
      {"/m/x.js", "application/octet-stream"},
      {"/m/x.css", "application/octet-stream"},
      {"/m/x.json", "application/octet-stream"},
      {"/m/x.wasm", "application/octet-stream"},
      {"/m/x.txt", "application/octet-stream"},
      {"/m/noext", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(served_file_mime(c.path), c.mime) << c.path;
}

TEST(shell_body_turns, ATurnIsWaitedForOnlyUntilItsDeadlineOrUntilTheWaiterGivesUp) {
  using Clock = BodyTurns::Clock;
  BodyTurns turns(2);
  // The deadline is already now, yet the take succeeds because a turn is free. The empty function
  // means there is no reason to give up early.
  ASSERT_TRUE(turns.take(Clock::now(), {}));
  ASSERT_TRUE(turns.take(Clock::now(), {}));
  EXPECT_FALSE(turns.take(Clock::now() + std::chrono::milliseconds(20), {}));  // none free by the deadline

  // A waiter with no near deadline gives up when woken (the server stopping).
  std::atomic<bool> stopping{false};
  // The function runs on the waiter's thread while this thread changes the flag, hence the atomic.
  auto waiter = std::async(std::launch::async, [&] {
    return turns.take(Clock::now() + std::chrono::hours(1), [&] { return stopping.load(); });
  });
  // The flag must be set before the wake-up; a waiter woken first would still read false and go
  // back to sleep.
  stopping = true;
  turns.wake_all();
  // Twenty seconds is far short of the one-hour deadline, so a ready result shows that the wake-up
  // ended the wait.
  ASSERT_EQ(waiter.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_FALSE(waiter.get());

  // A turn given back goes to the next taker.
  turns.give_back();
  EXPECT_TRUE(turns.take(Clock::now(), {}));
  {
    // Both turns are out at this point, so the holder stands for one already taken and gives it
    // back in its destructor.
    BodyTurns::Held held(turns);  // released when it goes
  }
  // With a deadline of now, this succeeds only if the scope above has returned its turn.
  EXPECT_TRUE(turns.take(Clock::now(), {}));
}

}  // namespace
}  // namespace orvanta::shell
