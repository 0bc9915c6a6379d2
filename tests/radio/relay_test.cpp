// The stream relay end to end: the page's requests against fake stations on 127.0.0.1.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "radio/radio_commands.hpp"
#include "radio/raw_client.hpp"
#include "radio/relay_server.hpp"
#include "support/fake_http.hpp"
#include "support/test_support.hpp"

namespace orvanta::radio {
namespace {

using namespace std::chrono_literals;

// Collects reported titles with their keys. The sink keeps a pointer to this object, so it must
// stay in place for as long as the sink can be called; the mutex lets a test read while titles are
// still coming in.
struct Titles {
  std::mutex m;
  std::vector<std::pair<std::string, std::string>> got;
  TitleSink sink() {
    return [this](const std::string& k, const std::string& t) {
      std::lock_guard lock(m);
      got.emplace_back(k, t);
    };
  }
  // The titles reported for one key, in order.
  std::vector<std::string> of(const std::string& key) {
    std::lock_guard lock(m);
    std::vector<std::string> out;
    for (const auto& [k, t] : got)
      if (k == key) out.push_back(t);
    return out;
  }
};

// Builds the exact error answer expected from the relay. With head set the body is left out but
// Content-Length still gives its size, so "forbidden" is announced as 9 bytes either way.
std::string plain(const std::string& status, const std::string& body, bool head = false) {
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n\r\n" + (head ? "" : body);
}

// The head expected for a stream that plays. The length it announces is far more than the fake
// stations send, so the tests read until the connection closes instead of counting bytes.
std::string ok_head(const std::string& type = "audio/mpeg") {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
         "\r\nContent-Length: 1073741824\r\nAccess-Control-Allow-Origin: *\r\nCache-Control: no-cache, no-store\r\n"
         "Accept-Ranges: none\r\nConnection: close\r\n\r\n";
}

// Builds one ICY metadata block: a length byte counting units of 16, then the text padded with
// zeros to a full unit. "StreamTitle='A';" is exactly 16 bytes, so it gets length byte 1 and no
// padding, 17 bytes in all.
std::string meta_block(const std::string& text) {
  std::string b = text;
  b.resize((b.size() + 15) / 16 * 16, '\0');
  return std::string(1, static_cast<char>(b.size() / 16)) + b;
}

// Audio of n bytes that never repeats within a block.
std::string audio(size_t n, int seed) {
  std::string s(n, '\0');
  // The seed shifts the starting value by 7, so seed 0 begins 0, 31, 62 and seed 1 begins 7, 38,
  // 69. Audio that is dropped, or metadata left in, then shows up in a comparison.
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + static_cast<size_t>(seed) * 7) & 0xFF);
  return s;
}

// A station answering by path: ICY streams, playlists, redirects, errors, stalls.
struct Station {
  // Declared before the server so that they are destroyed after it, since its handler reads
  // icy_body. icy_audio is the same stream without metadata, which is what the page should
  // receive.
  std::string icy_body, icy_audio;
  test::FakeHttp server{[this](test::FakeHttp& self, int fd, const test::SeenRequest& head) { serve(self, fd, head); }};

  // The body comes to 64052 bytes: 64000 of audio, three blocks of 17 bytes and a single zero
  // byte.
  Station() {
    // Four intervals of 16000 bytes with the titles A, A, (no block), B.
    for (int i = 0; i < 4; ++i) {
      std::string a = audio(16000, i);
      icy_audio += a;
      icy_body += a;
      const char* titles[] = {"StreamTitle='A';", "StreamTitle='A';", "", "StreamTitle='B';"};
      // An interval without a title still carries its length byte, here zero. A reader that didn't
      // expect it would be one byte off for the rest of the stream.
      icy_body += std::string(titles[i]).empty() ? std::string(1, '\0') : meta_block(titles[i]);
    }
  }
  std::string link(const std::string& path) const { return server.url(path); }

  void serve(test::FakeHttp& self, int fd, const test::SeenRequest& head) {
    std::string path = head.target;
    auto answer = [&](const std::string& status, const std::string& headers, const std::string& body) {
      test::send_text(fd, "HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body);
    };
    if (path == "/icy") {
      // A request that doesn't ask for metadata gets the head and no audio, so the tests comparing
      // audio also prove that the relay sends this header.
      bool asked = head.header("Icy-MetaData") == "1";
      test::send_text(fd, "HTTP/1.1 200 OK\r\nContent-Type: audio/aacp\r\nicy-metaint: 16000\r\n\r\n");
      if (!asked) return;
      // Split across writes at awkward places: inside length bytes and blocks.
      for (size_t off = 0; off < icy_body.size(); off += 5003) {
        test::send_text(fd, icy_body.substr(off, 5003));
        std::this_thread::sleep_for(1ms);
      }
    } else if (path == "/plain") {
      answer("200 OK", "Content-Type: text/html\r\n", "just bytes");
    } else if (path == "/moved") {
      // The interval and content type here are decoys: a relay that kept them from the redirect
      // would cut the audio every 7 bytes and announce the wrong type.
      answer("302 Found", "Location: /icy\r\nicy-metaint: 7\r\nContent-Type: text/html\r\n", "");
    } else if (path == "/to-file") {
      answer("302 Found", "Location: file:///etc/passwd\r\n", "");
    } else if (path == "/list.pls") {
      // The title is itself a link, to a port where nothing is expected to answer, so a parser
      // that takes the first link it sees fails the test.
      answer("200 OK", "", "[playlist]\nNumberOfEntries=1\nTitle1=http://127.0.0.1:1/no\nFile1=" + link("/icy") + "\n");
    } else if (path == "/list.m3u") {
      answer("200 OK", "", "#EXTM3U\n#EXTINF:-1,x\n" + link("/plain") + "\n");
    } else if (path == "/comments.m3u") {
      answer("200 OK", "", "#EXTM3U\n# nothing\n");
    } else if (path == "/huge.pls") {
      // One byte more than the 65536 named in the expected error.
      answer("200 OK", "", std::string(65537, '#'));
    } else if (path == "/stall") {
      test::send_text(fd, "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\n\r\nfirst");
      // Keeps the connection open and silent after "first", so that only the relay's side can end
      // it.
      self.wait_peer_close(fd);
    } else {
      // Paths without a branch of their own, such as /missing and /gone.pls, end up here.
      answer("404 Not Found", "Content-Length: 0\r\n", "");
    }
  }
};

// The tests of this suite share one relay and one title list, while each test gets a fresh
// station. Titles pile up across tests, so a test that checks them needs keys no other test plays.
class Relay : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { relay_ = StreamRelay::start(titles_.sink()); }
  // Its connections end and their threads are waited for while the titles are there.
  static void TearDownTestSuite() { relay_.reset(); }
  static inline Titles titles_;
  static inline std::shared_ptr<StreamRelay> relay_;
  Station station;

  std::string get(const std::string& key, const std::string& method = "GET") {
    return test::raw_exchange(relay_->port(),
                              method + " /stream/" + key + "?t=" + relay_->token() + " HTTP/1.1\r\nHost: x\r\n\r\n");
  }
  // Registers the link under the key, then requests it as the page would and returns the whole
  // answer, head included.
  std::string play(const std::string& key, const std::string& url, const std::string& method = "GET") {
    relay_->add(key, url);
    return get(key, method);
  }
};

TEST_F(Relay, RefusalsInOrder) {
  relay_->add("known", station.link("/icy"));
  uint16_t port = relay_->port();
  const std::string t = relay_->token();
  EXPECT_EQ(test::raw_exchange(port, "GET /stream/known HTTP/1.1\r\n\r\n"), plain("403 Forbidden", "forbidden"));
  // Both the key and the token are wrong, and the answer is 403 rather than 404: the token is
  // checked first, so unknown keys aren't revealed without it.
  EXPECT_EQ(test::raw_exchange(port, "GET /stream/unknown?t=nope HTTP/1.1\r\n\r\n"),
            plain("403 Forbidden", "forbidden"));
  // The parameter name is case-sensitive: a valid token under "T" counts as missing.
  EXPECT_EQ(test::raw_exchange(port, "HEAD /stream/known?T=" + t + " HTTP/1.1\r\n\r\n"),
            plain("403 Forbidden", "forbidden", true));
  EXPECT_EQ(test::raw_exchange(port, "GET /stream/unknown?t=" + t + " HTTP/1.1\r\n\r\n"),
            plain("404 Not Found", "unknown stream"));
  EXPECT_EQ(test::raw_exchange(port, "GET /elsewhere?t=" + t + " HTTP/1.1\r\n\r\n"),
            plain("404 Not Found", "unknown stream"));
  // The link is refused by its ending, in either case and with the query ignored. Nothing needs to
  // listen on port 1, as an attempt to connect would give the "station unreachable" text instead.
  EXPECT_EQ(play("hls", "http://127.0.0.1:1/live.M3U8?x"), plain("502 Bad Gateway", "HLS streams aren't supported"));
  EXPECT_EQ(play("hls", "http://127.0.0.1:1/live.m3u8", "HEAD"),
            plain("502 Bad Gateway", "HLS streams aren't supported", true));
}

TEST_F(Relay, ClosedWithoutAnswer) {
  relay_->add("known", station.link("/icy"));
  uint16_t port = relay_->port();
  const std::string t = relay_->token();
  // Methods are case-sensitive too, so "get" is turned away like PUT.
  EXPECT_EQ(test::raw_exchange(port, "get /stream/known?t=" + t + " HTTP/1.1\r\n\r\n"), "");
  EXPECT_EQ(test::raw_exchange(port, "PUT /stream/known?t=" + t + " HTTP/1.1\r\n\r\n"), "");
  EXPECT_EQ(test::raw_exchange(port, "GET\r\n\r\n"), "");
  // This head never reaches its blank line, so the relay has to give up on its size.
  EXPECT_EQ(test::raw_exchange(port, std::string(20000, 'a')), "");
  // A head that arrives in pieces is still read.
  test::RawClient slow(port);
  std::string req = "GET /stream/known?t=" + t + " HTTP/1.1\r\n\r\n";
  // The first 12 bytes, "GET /stream/", go out one at a time, with pauses that make it likely the
  // relay receives them separately.
  for (char ch : req.substr(0, 12)) {
    slow.send(std::string(1, ch));
    std::this_thread::sleep_for(5ms);
  }
  slow.send(req.substr(12));
  EXPECT_EQ(slow.read_at_least(ok_head().size()).substr(0, 15), "HTTP/1.1 200 OK");
}

TEST_F(Relay, StripsMetadataAndReportsTitlesOnce) {
  std::string got = play("icy-1", station.link("/icy"));
  // Checked with ASSERT because the next line cuts at this length, and substr throws if the answer
  // is shorter.
  ASSERT_EQ(got.substr(0, ok_head("audio/aacp").size()), ok_head("audio/aacp"));
  EXPECT_EQ(got.substr(ok_head("audio/aacp").size()), station.icy_audio);
  // The station sends A, A, an empty block and B. Neither the repeat nor the empty block may be
  // reported.
  EXPECT_EQ(titles_.of("icy-1"), (std::vector<std::string>{"A", "B"}));
  // A new connection reports the current title again, with its own key.
  play("icy-2", station.link("/icy"));
  EXPECT_EQ(titles_.of("icy-2"), (std::vector<std::string>{"A", "B"}));
}

// The type audio/aacp is known only from the station's answer, so a HEAD request has to reach the
// station as well.
TEST_F(Relay, HeadRequestGetsTheHeadOnly) { EXPECT_EQ(play("h", station.link("/icy"), "HEAD"), ok_head("audio/aacp")); }

TEST_F(Relay, WithoutMetadataEverythingIsRelayed) {
  // The station calls these bytes text/html, yet the page is expected to see the default
  // audio/mpeg.
  EXPECT_EQ(play("p", station.link("/plain")), ok_head() + "just bytes");
}

TEST_F(Relay, HeadersComeFromTheAnswerAfterRedirects) {
  std::string got = play("r", station.link("/moved"));
  ASSERT_EQ(got.substr(0, ok_head("audio/aacp").size()), ok_head("audio/aacp"));
  EXPECT_EQ(got.substr(ok_head("audio/aacp").size()), station.icy_audio);
}

TEST_F(Relay, Playlists) {
  std::string pls = play("pls", station.link("/list.pls"));
  EXPECT_EQ(pls.substr(ok_head("audio/aacp").size()), station.icy_audio);
  EXPECT_EQ(play("m3u", station.link("/list.m3u")), ok_head() + "just bytes");
  EXPECT_EQ(play("none", station.link("/comments.m3u")), plain("502 Bad Gateway", "No stream found in the playlist"));
  EXPECT_EQ(play("huge", station.link("/huge.pls")), plain("502 Bad Gateway", "the answer is longer than 65536 bytes"));
  // A playlist that can't be fetched reports the bare error, without the "station unreachable: "
  // prefix that a failing stream gets in the next test.
  EXPECT_EQ(play("gone", station.link("/gone.pls")), plain("502 Bad Gateway", "The requested URL returned error: 404"));
}

TEST_F(Relay, UnreachableStations) {
  EXPECT_EQ(play("404", station.link("/missing")),
            plain("502 Bad Gateway", "station unreachable: The requested URL returned error: 404"));
  std::string refused = play("closed", "http://127.0.0.1:1/stream");
  EXPECT_EQ(refused.substr(0, 24), "HTTP/1.1 502 Bad Gateway");
  // Only the prefix is compared, as the rest of the message depends on how the connection failed.
  EXPECT_NE(refused.find("\r\n\r\nstation unreachable: "), std::string::npos);
}

TEST_F(Relay, OnlyWebLinksAreFetched) {
  // The last link is an ordinary web link that redirects to a file, so the rule has to hold for
  // redirects as well as for the link first given.
  for (std::string url : {std::string("file:///etc/passwd"), std::string("ftp://127.0.0.1/x"),
                          std::string("dict://127.0.0.1:1/x"), station.link("/to-file")}) {
    std::string got = play("scheme", url);
    EXPECT_EQ(got.substr(0, 24), "HTTP/1.1 502 Bad Gateway") << url;
    // "root:" would be a piece of the password file, so finding it would mean the file was read
    // and passed on.
    EXPECT_EQ(got.find("root:"), std::string::npos) << url;
  }
}

TEST_F(Relay, PageLeavingAStalledStationEndsTheConnection) {
  relay_->add("stall", station.link("/stall"));
  {
    test::RawClient page(relay_->port());
    page.send("GET /stream/stall?t=" + relay_->token() + " HTTP/1.1\r\n\r\n");
    // The extra 5 bytes are "first". Waiting for them makes sure the stream is running before the
    // page's socket closes at the end of this block.
    EXPECT_EQ(page.read_at_least(ok_head().size() + 5), ok_head() + "first");
  }
  // The relay notices the page is gone although the station sends nothing more.
  for (int i = 0; i < 500 && station.server.closed_by_peer() == 0; ++i) std::this_thread::sleep_for(20ms);
  // The loop above gives the relay up to 500 × 20 ms, or 10 seconds, and stops as soon as the
  // close is counted.
  EXPECT_EQ(station.server.closed_by_peer(), 1);
}

TEST(RadioStreamUrl, OneRelayManyKeys) {
  test::TestApp app;
  Station station;
  auto a = app.call("radio_stream_url", {{"key", "k1"}, {"url", station.link("/plain")}});
  ASSERT_TRUE(a.first) << a.second;
  auto b = app.call("radio_stream_url", {{"key", "k1"}, {"url", station.link("/icy")}});
  auto c = app.call("radio_stream_url", {{"key", "k2"}, {"url", station.link("/plain")}});
  // Registering a key again changes the link behind it but not the address handed to the page.
  EXPECT_EQ(a.second, b.second);
  std::string url = a.second.get<std::string>();
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u);
  std::string port_and_rest = url.substr(17);
  // stoi stops at the first character that isn't a digit, so the path after the port does no harm.
  uint16_t port = static_cast<uint16_t>(std::stoi(port_and_rest));
  std::string token = url.substr(url.find("?t=") + 3);
  EXPECT_EQ(url, "http://127.0.0.1:" + std::to_string(port) + "/stream/k1?t=" + token);
  EXPECT_EQ(c.second, "http://127.0.0.1:" + std::to_string(port) + "/stream/k2?t=" + token);

  // k1 now plays the second link, with titles as events; k2 still plays.
  std::string got = test::raw_exchange(port, "GET /stream/k1?t=" + token + " HTTP/1.1\r\n\r\n");
  // Comparing sizes is enough to show that the second link plays with its metadata removed; the
  // bytes themselves are compared in the relay tests above.
  EXPECT_EQ(got.size(), ok_head("audio/aacp").size() + station.icy_audio.size());
  auto events = app.events().events();
  // Must hold before the last event is read, since back() on an empty list is undefined.
  ASSERT_EQ(app.events().count("radio-title"), 2u);
  EXPECT_EQ(events.back().payload.dump(), R"({"key":"k1","title":"B"})");
  EXPECT_EQ(test::raw_exchange(port, "GET /stream/k2?t=" + token + " HTTP/1.1\r\n\r\n"), ok_head() + "just bytes");

  auto missing = app.call("radio_stream_url", {{"key", "k"}});
  EXPECT_FALSE(missing.first);
  EXPECT_EQ(missing.second,
            "invalid args `url` for command `radio_stream_url`: command radio_stream_url missing required key url");
  // The key has to be a string; a number is refused, not converted.
  EXPECT_FALSE(app.call("radio_stream_url", {{"key", 1}, {"url", "x"}}).first);
}

}  // namespace
}  // namespace orvanta::radio
