// The station directory: strict reading of its answers and the two-pass search
// against a fake directory on 127.0.0.1.
#include "radio/directory.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>

#include "support/fake_http.hpp"
#include "support/test_support.hpp"

namespace orvanta::radio {
namespace {

// A directory row; its codec is MP3 unless `extra` gives one.
std::string row(const std::string& uuid, const std::string& extra = "") {
  // The key is left out when `extra` brings its own, because a row with the same key twice makes
  // the whole answer unreadable.
  std::string codec = extra.find(R"("codec")") == std::string::npos ? R"(,"codec":"MP3")" : "";
  // The name is padded with spaces on purpose: row("a") sends " Name a ", and tests expect "Name
  // a" back, which checks the trimming.
  return R"({"stationuuid":")" + uuid + R"(","name":" Name )" + uuid + R"( ","url_resolved":"http://s/)" + uuid +
         R"(")" + codec + extra + "}";
}

// Starts with an empty set of seen uuids on each call, so duplicates are dropped within one answer
// but never between two calls.
std::vector<Station> read(const std::string& body) {
  std::unordered_set<std::string> seen;
  std::vector<Station> out;
  read_directory_answer(body, seen, out);
  return out;
}

// Only "a" and "b" stay. The others fall out one reason at a time: an HLS stream, a codec that
// isn't played, a mixed codec, an empty address, no codec and an empty codec. None of these is an
// error, so the rest of the list survives. The codec is matched without regard to case and stored
// in capitals.
TEST(DirectoryRows, KeptAndDropped) {
  auto list =
      read("[" + row("a") + "," + row("b", R"(,"codec":"aac+")") + "," + row("c", R"(,"hls":1)") + "," +
           row("d", R"(,"codec":"FLAC")") + "," + row("e", R"(,"codec":"MP3,AAC")") + "," +
           R"({"stationuuid":"f","name":"F","url_resolved":"","codec":"MP3"})" + "," +
           R"({"stationuuid":"g","name":"G","url_resolved":"http://g"})" + "," + row("h", R"(,"codec":"")") + "]");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].uuid, "a");
  EXPECT_EQ(list[0].name, "Name a");
  EXPECT_EQ(list[0].codec, "MP3");
  EXPECT_EQ(list[1].codec, "AAC+");
  for (const auto& s : list) EXPECT_EQ(s.id, 0);
}

TEST(DirectoryRows, FieldRules) {
  auto list = read(
      "[" + row("a", R"(,"bitrate":0,"favicon":"http://i","homepage":"","country":"","tags":"")") + "," +
      row("b", R"(,"bitrate":-5,"favicon":"HTTPS://i","homepage":null)") + "," +
      row("c",
          R"(,"bitrate":128,"favicon":"https://i","homepage":"https://h","country":"India","tags":"x,y","other":[1,{"q":2}])") +
      "," + R"({"stationuuid":"d","name":" \n ","url_resolved":"http://d","codec":"ogg","bitrate":null})" + "]");
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].bitrate, std::nullopt);
  EXPECT_EQ(list[0].favicon, std::nullopt);
  EXPECT_EQ(list[0].homepage, std::nullopt);
  EXPECT_EQ(list[0].country, std::nullopt);
  EXPECT_EQ(list[0].tags, std::nullopt);
  EXPECT_EQ(list[1].bitrate, std::nullopt);
  EXPECT_EQ(list[1].favicon, std::nullopt);
  EXPECT_EQ(list[2].bitrate, 128);
  EXPECT_EQ(list[2].favicon, "https://i");
  EXPECT_EQ(list[2].homepage, "https://h");
  EXPECT_EQ(list[2].country, "India");
  EXPECT_EQ(list[2].tags, "x,y");
  EXPECT_EQ(list[3].name, "");
  EXPECT_EQ(list[3].codec, "OGG");
}

TEST(DirectoryRows, DuplicatesInOneAnswer) {
  // The first row of a uuid that passes wins; a dropped row does not block a later one.
  auto list = read("[" + row("a", R"(,"codec":"FLAC")") + "," + row("a", R"(,"bitrate":1)") + "," +
                   row("a", R"(,"bitrate":2)") + "]");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].bitrate, 1);
}

// In contrast to a dropped row, a missing required field or a wrong type refuses the entire
// answer. The last body shows it: its first row is good, yet the incomplete second one makes the
// reading throw.
TEST(DirectoryRows, UnreadableAnswers) {
  const char* bad[] = {
      "not json",
      "{}",
      "[1]",
      R"([{"name":"x","url_resolved":"http://x"}])",
      R"([{"stationuuid":null,"name":"x","url_resolved":"http://x"}])",
      R"([{"stationuuid":"a","name":5,"url_resolved":"http://x"}])",
      R"([{"stationuuid":"a","name":"x"}])",
      R"([{"stationuuid":"a","name":"x","url_resolved":"http://x","bitrate":128.5}])",
      R"([{"stationuuid":"a","name":"x","url_resolved":"http://x","bitrate":"128"}])",
      R"([{"stationuuid":"a","name":"x","url_resolved":"http://x","bitrate":18446744073709551615}])",
      R"([{"stationuuid":"a","name":"x","url_resolved":"http://x","hls":null}])",
      R"([{"stationuuid":"a","name":"x","url_resolved":"http://x","hls":false}])",
      R"([{"stationuuid":"a","name":"x","url_resolved":"http://x","codec":1}])",
      R"([{"stationuuid":"a","name":"x","name":"y","url_resolved":"http://x"}])",
      R"([{"stationuuid":"a","name":"x","url_resolved":"http://x","codec":"MP3"},{"stationuuid":"b"}])",
  };
  for (const char* body : bad) EXPECT_THROW(read(body), std::invalid_argument) << body;
  EXPECT_TRUE(read("[]").empty());
}

// A fake directory answering each pass from a table.
class FakeDirectory {
 public:
  std::string name_answer = "[]", tag_answer = "[]";
  int tag_status = 200;
  // Runs for each request and looks up the answers at that moment, so a test may set them after
  // construction but before it searches. The strings and the status are declared ahead of the
  // server, which means they exist before it starts and outlive it.
  test::FakeHttp server{[this](test::FakeHttp&, int fd, const test::SeenRequest& head) {
    std::string target = head.target;
    bool tag = target.find("?tag=") != std::string::npos;
    int status = tag ? tag_status : 200;
    const std::string& body = tag ? tag_answer : name_answer;
    test::send_text(fd, "HTTP/1.1 " + std::to_string(status) +
                            " X\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nConnection: close\r\n\r\n" + body);
  }};
  // The members are built before this body runs, so the server already has its address when the
  // variable is set.
  FakeDirectory() { ::setenv("ORVANTA_STATION_DIRECTORY", server.url("/").c_str(), 1); }
  // Clears the address for the whole process, so that no later test is sent to a server that is
  // gone.
  ~FakeDirectory() { ::unsetenv("ORVANTA_STATION_DIRECTORY"); }
};

TEST(DirectorySearch, TwoPassesInOrder) {
  FakeDirectory dir;
  dir.name_answer = "[" + row("a") + "," + row("b") + "]";
  dir.tag_answer = "[" + row("c") + "," + row("a", R"(,"bitrate":9)") + "]";
  test::TestApp app;
  // The blanks around the query are trimmed and the one inside is kept, which is why both requests
  // below ask for "tamil%20fm".
  auto [ok, v] = app.call("radio_search", {{"query", "  tamil fm \t"}});
  ASSERT_TRUE(ok) << v;
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0]["uuid"], "a");
  EXPECT_TRUE(v[0]["bitrate"].is_null());  // listed once, at its place in the name pass
  EXPECT_EQ(v[1]["uuid"], "b");
  EXPECT_EQ(v[2]["uuid"], "c");
  // Compares the text, not the parsed value, and so fixes the order of the keys and demands null
  // for unset fields instead of leaving them out.
  EXPECT_EQ(v[0].dump(), R"({"id":0,"uuid":"a","name":"Name a","url":"http://s/a","homepage":null,"favicon":null,)"
                         R"("country":null,"codec":"MP3","bitrate":null,"tags":null})");

  auto reqs = dir.server.requests();
  ASSERT_EQ(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].target,
            "/json/stations/search?name=tamil%20fm&hidebroken=true&order=clickcount&reverse=true&limit=60");
  EXPECT_EQ(reqs[1].target,
            "/json/stations/search?tag=tamil%20fm&hidebroken=true&order=clickcount&reverse=true&limit=60");
  EXPECT_EQ(reqs[0].header("User-Agent"), "Orvanta/0.1 (+https://brenmoor.com/orvanta)");
}

TEST(DirectorySearch, EscapesAndBlankQuery) {
  FakeDirectory dir;
  test::TestApp app;
  auto [ok, v] = app.call("radio_search", {{"query", "a&b=c/é"}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(v, Json::array());
  EXPECT_EQ(dir.server.requests()[0].target.substr(0, 46), "/json/stations/search?name=a%26b%3Dc%2F%C3%A9&");
  ASSERT_TRUE(app.call("radio_search", {{"query", "   "}}).first);
  // The first search made requests 0 and 1, one for each pass, so index 2 is the name pass of the
  // blank query. A blank query is still sent, with an empty name.
  EXPECT_EQ(dir.server.requests()[2].target.substr(0, 29), "/json/stations/search?name=&h");
  // A blank query is allowed, but leaving out the argument is an error.
  EXPECT_FALSE(app.call("radio_search", Json::object()).first);
}

TEST(DirectorySearch, Failures) {
  // One app serves all the blocks while each block starts its own directory, so this works only if
  // the address is read anew for each search.
  test::TestApp app;
  {
    FakeDirectory dir;
    dir.name_answer = "[" + row("a") + "]";
    // The name pass succeeds here, but a failed tag pass fails the search as a whole: its one
    // station isn't returned as a partial result.
    dir.tag_status = 503;
    auto [ok, v] = app.call("radio_search", {{"query", "x"}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(v, "Couldn't reach the station directory: The requested URL returned error: 503");
  }
  {
    FakeDirectory dir;
    dir.tag_answer = R"([{"stationuuid":"a","name":"x","url_resolved":"http://x","hls":null}])";
    auto [ok, v] = app.call("radio_search", {{"query", "x"}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(v.get<std::string>().rfind("Unexpected answer from the station directory: ", 0), 0u) << v;
  }
  {
    FakeDirectory dir;
    // The spaces alone fill the limit exactly, and the two brackets take the body to 10,485,762
    // bytes. Without the limit this would read as an empty list, so only the size can cause the
    // refusal.
    dir.name_answer = "[" + std::string(10'485'760, ' ') + "]";
    auto [ok, v] = app.call("radio_search", {{"query", "x"}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(v, "Unexpected answer from the station directory: the answer is longer than 10485760 bytes");
  }
  {
    // Its server is never asked, because the next line overrides the address; its destructor
    // clears the variable at the end of the block.
    FakeDirectory dir;
    ::setenv("ORVANTA_STATION_DIRECTORY", "file:///etc", 1);
    auto [ok, v] = app.call("radio_search", {{"query", "x"}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(v.get<std::string>().rfind("Couldn't reach the station directory: ", 0), 0u) << v;
  }
}

TEST(DirectorySearch, AStopEndsTheWaitForAnAnswer) {
  // A directory that takes each request and never answers: without the stop,
  // the search would end only at its 15-second time-out, with another text.
  struct Case {
    bool stop_first;       // asked before the search, or while it waits
    size_t requests_seen;  // the tag pass never starts
  } cases[] = {{false, 1}, {true, 0}};
  for (const auto& c : cases) {
    // Atomic because the server's handler raises it while the test thread reads it, and declared
    // first so that it outlives the server.
    std::atomic<int> hung_up{0};
    test::FakeHttp silent{[&](test::FakeHttp& server, int fd, const test::SeenRequest&) {
      if (server.wait_peer_close(fd)) ++hung_up;
    }};
    ::setenv("ORVANTA_STATION_DIRECTORY", silent.url("/").c_str(), 1);
    test::TestApp app;
    if (c.stop_first) app.state().request_stop();
    // The call blocks until the search ends, so it needs its own thread for the stop to be
    // requested meanwhile.
    auto search = std::async(std::launch::async, [&] { return app.call("radio_search", {{"query", "x"}}); });
    if (!c.stop_first) {
      // Waits for the request to arrive, so that the stop hits a search already waiting for its
      // answer and not one that has yet to connect.
      ASSERT_TRUE(test::wait_until([&] { return silent.requests().size() == 1; }));
      app.state().request_stop();
    }
    ASSERT_EQ(search.wait_for(test::kWaitLimit), std::future_status::ready);
    auto [ok, v] = search.get();
    EXPECT_FALSE(ok);
    EXPECT_EQ(v, "Couldn't reach the station directory: the request was stopped");
    EXPECT_EQ(silent.requests().size(), c.requests_seen);
    // The stop must also close the connection, not merely abandon the wait: one hang-up in the
    // first case, none in the second, where nothing was sent.
    EXPECT_TRUE(test::wait_until([&] { return hung_up == static_cast<int>(c.requests_seen); }));
    ::unsetenv("ORVANTA_STATION_DIRECTORY");
  }
}

TEST(DirectorySearch, HostileAnswersAreRefusedInShortTexts) {
  const std::string deep = test::nested_arrays(1'000'000);
  const std::string refused = "Unexpected answer from the station directory: nested deeper than 512 levels";
  // At 9,000,000 characters this stays below the size limit of 10,485,760 bytes, so such answers
  // are refused for their content. The same holds for the two 5,000,000-character keys further
  // down.
  const std::string long_text(9'000'000, 'x');
  std::string wide = "[{}";  // many small objects
  for (int i = 1; i < 5000; ++i) wide += ",{}";
  wide += "]";
  struct Case {
    std::string name_answer, tag_answer;
    std::string text;  // the whole failure text; empty: any, short
  } cases[] = {
      {deep, "[]", refused},
      {"[]", deep, refused},
      {"[" + row("a", R"(,"homepage":)" + deep) + "]", "[]", refused},
      {"[" + row("a", R"(,"other":)" + deep) + "]", "[]", refused},
      {"\"" + long_text + "\"", "[]", ""},
      {"\"" + long_text, "[]", ""},
      {"[" + row("a", R"(,"homepage":[")" + long_text + R"("])") + "]", "[]", ""},
      {"[" +
           row("a", R"(,")" + long_text.substr(0, 5'000'000) + R"(":1,")" + long_text.substr(0, 5'000'000) + R"(":2)") +
           "]",
       "[]", ""},  // a long key given twice
      {wide, "[]", "Unexpected answer from the station directory: missing field `stationuuid`"},
  };
  test::TestApp app;
  for (const auto& c : cases) {
    FakeDirectory dir;
    dir.name_answer = c.name_answer;
    dir.tag_answer = c.tag_answer;
    auto [ok, v] = app.call("radio_search", {{"query", "x"}});
    EXPECT_FALSE(ok);
    // Ends the test on any other type, since get_ref would throw on it.
    ASSERT_TRUE(v.is_string());
    const std::string& got = v.get_ref<const std::string&>();
    if (!c.text.empty()) {
      EXPECT_EQ(got, c.text);
    }
    EXPECT_EQ(got.rfind("Unexpected answer from the station directory: ", 0), 0u) << got.substr(0, 100);
    // Holds for every case: a failure text must not carry megabytes of the answer along with it.
    EXPECT_LE(got.size(), 300u) << got.substr(0, 100);
  }
}

}  // namespace
}  // namespace orvanta::radio
