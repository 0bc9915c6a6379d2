// The page bridge over real loopback sockets.
#include "shell/bridge_server.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <future>

#include "app/app.hpp"
#include "lib/app_error.hpp"
#include "lib/database.hpp"
#include "lib/file_scope.hpp"
#include "shell/asset_lookup.hpp"
#include "shell/bridge_client.hpp"
#include "shell/event_hub.hpp"
#include "support/test_support.hpp"

namespace fs = std::filesystem;

namespace orvanta::shell {
namespace {

using test::Headers;
using test::http;

// Makes test bytes whose position can be told from their content. The letters advance by 7 (a, h,
// o, v, c) and shift by one more every 251 bytes, so the whole text repeats only after 3263 bytes.
// A block of a power-of-two size that is dropped, doubled or misplaced therefore changes the
// result.
std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return s;
}

// Gives each test its own folder, hub, scope, app and running server, so ports, keys and files are
// not shared between tests. The members' order matters: the app keeps pointers to the hub,
// platform and scope declared before it, and the server, declared after them all, is destroyed
// before they are.
class BridgeServerTest : public ::testing::Test {
 protected:
  // The environment is process-wide, so each new fixture points the data and cache folders at its
  // own temporary folder.
  BridgeServerTest() : app(Services{&hub, &platform, &scope}) {
    ::setenv("XDG_DATA_HOME", (dir / "xdg-data").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (dir / "xdg-cache").c_str(), 1);
    // Counts events from every source, which lets a test prove that a refused call emitted
    // nothing.
    hub.on_emit([this](const std::string&, const std::string&, const Json&) { ++emitted; });
  }

  void SetUp() override {
    // The flag is read here and not in the constructor because a derived fixture changes it in its
    // own constructor, which runs after this class's.
    if (ready_at_start) make_ready();
    // No port is asked for, so the server picks one and writes it to the port file.
    server = std::make_unique<BridgeServer>(app, hub, scope, BridgeOptions{std::nullopt, port_file()});
    server->start();
    // The port is known only once start has run; the header helpers below depend on this copy.
    port = server->port();
  }

  // Gives the app its state. Until this has run, the server can serve pages but holds invoke calls
  // back.
  void make_ready() { app.set_state(test::fresh_app_state(dir.path(), app.services())); }

  fs::path port_file() const { return dir / "data/bridge-port"; }
  std::string key() const { return server->key(); }
  Headers bearer() const { return {{"Authorization", "Bearer " + key()}}; }
  // The name has to carry the port the server is really using, so this works only after SetUp.
  Headers cookie() const { return {{"Cookie", "orvanta_key_" + std::to_string(port) + "=" + key()}}; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port); }
  static std::string asset_target(const fs::path& p) { return "/asset/" + test::encode_component(p.string()); }
  // Appends and does not replace: a name present in both lists is sent twice. The first list is
  // taken by value, so the caller's stays as it was.
  static Headers with(Headers a, const Headers& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  bool ready_at_start = true;
  test::TempDir dir;
  EventHub hub;
  FileScope scope;
  test::FakePlatform platform;
  App app;
  // Atomic because the hub's listener can run on a server thread while the test reads the count.
  std::atomic<int> emitted{0};
  std::unique_ptr<BridgeServer> server;
  uint16_t port = 0;
};

using shell_bridge_server = BridgeServerTest;

// Sends every route with each wrong credential first, then with the cookie and with the Bearer
// header. The same target changes from 401 to its own answer, so the key alone makes the
// difference.
TEST_F(shell_bridge_server, BridgeRoutesNeedTheKey) {
  test::write_file(dir / "music/a.mp3", "abc");
  scope.allow(dir / "music");
  struct Route {
    std::string method, target;
    // The status once the key is accepted. For /events it is 426, since the route wants a
    // WebSocket upgrade; without the key even that is not revealed.
    int with_key;
  } routes[] = {
      {"POST", "/invoke/plugin%3Aapp%7Cname", 200},
      {"GET", asset_target(dir / "music/a.mp3"), 200},
      {"HEAD", asset_target(dir / "music/a.mp3"), 200},
      {"GET", "/events?window=main", 426},  // a plain GET: no upgrade asked for
  };
  // Some of these carry the right key in the wrong place: under a cookie name with no port or
  // another port, or in Authorization without the Bearer scheme.
  Headers wrong[] = {{},
                     {{"Authorization", "Bearer " + std::string(64, '0')}},
                     {{"Cookie", "orvanta_key_" + std::to_string(port) + "="}},
                     {{"Cookie", "orvanta_key=" + key()}},
                     {{"Cookie", "orvanta_key_" + std::to_string(port + 1) + "=" + key()}},
                     {{"Authorization", key()}}};
  for (const auto& r : routes) {
    for (const auto& h : wrong) EXPECT_EQ(http(port, r.method, r.target, h).status, 401) << r.target;
    EXPECT_EQ(http(port, r.method, r.target, cookie()).status, r.with_key) << r.target;
    EXPECT_EQ(http(port, r.method, r.target, bearer()).status, r.with_key) << r.target;
  }
}

// The launch address trades the key in its query for a cookie and redirects, so the page's own
// address no longer holds the key. "window=mini" becomes the fragment #mini in either parameter
// order, while an unknown window is dropped without an error. A bad key is 403 here, not the 401
// of the bridge routes.
TEST_F(shell_bridge_server, LaunchSetsTheCookieAndRedirects) {
  struct Case {
    std::string query;
    int status;
    std::string location;
  } cases[] = {
      {"?key=" + key(), 303, "/index.html"},
      {"?key=" + key() + "&window=mini", 303, "/index.html#mini"},
      {"?window=mini&key=" + key(), 303, "/index.html#mini"},
      {"?key=" + key() + "&window=other", 303, "/index.html"},
      {"?key=" + key().substr(1), 403, ""},
      {"?key=", 403, ""},
      {"", 403, ""},
  };
  for (const auto& c : cases) {
    auto r = http(port, "GET", "/launch" + c.query);
    EXPECT_EQ(r.status, c.status) << c.query;
    EXPECT_EQ(r.header("location"), c.location) << c.query;
    // HttpOnly keeps page scripts from reading the key, and SameSite=Strict keeps the browser from
    // sending it with requests that other sites start. A failed launch must set no cookie at all.
    if (c.status == 303)
      EXPECT_EQ(r.header("set-cookie"),
                "orvanta_key_" + std::to_string(port) + "=" + key() + "; HttpOnly; SameSite=Strict; Path=/");
    else
      EXPECT_FALSE(r.has("set-cookie"));
  }
  // The cookie the browser keeps opens the bridge routes.
  std::string set_cookie = http(port, "GET", "/launch?key=" + key()).header("set-cookie");
  // A browser sends back only the name and value, so the attributes from the first ';' on are cut
  // off.
  std::string jar = set_cookie.substr(0, set_cookie.find(';'));
  EXPECT_EQ(http(port, "POST", "/invoke/plugin:app%7Cname", {{"Cookie", jar}}).body, "\"Orvanta\"");
}

// The calls below carry the right key and still get 403, so the Host and Origin checks do not
// depend on it. They also cover the start page, which needs no key.
TEST_F(shell_bridge_server, ForeignHostOrOriginIsRefusedBeforeAnythingRuns) {
  const std::string emit_body = R"({"event":"leak","payload":1})";
  Headers foreign[] = {
      {{"Host", "evil.example:" + std::to_string(port)}},
      {{"Host", "127.0.0.1:" + std::to_string(port + 1)}},
      {{"Host", "127.0.0.1"}},
      {{"Origin", "http://evil.example"}},
      {{"Origin", "null"}},
      {{"Origin", "https://127.0.0.1:" + std::to_string(port)}},
      {{"Origin", "http://127.0.0.1:" + std::to_string(port + 1)}},
  };
  for (const auto& h : foreign) {
    std::string what = h[0].first + ": " + h[0].second;
    EXPECT_EQ(http(port, "POST", "/invoke/plugin%3Aevent%7Cemit", with(bearer(), h), emit_body).status, 403) << what;
    EXPECT_EQ(http(port, "GET", "/", h).status, 403) << what;
    EXPECT_EQ(http(port, "GET", "/launch?key=" + key(), h).status, 403) << what;
    EXPECT_EQ(http(port, "GET", asset_target("/etc/hostname"), with(bearer(), h)).status, 403) << what;
  }
  // The status alone would not show that the command was held back; the untouched count does.
  EXPECT_EQ(emitted.load(), 0);

  Headers ours[] = {
      {{"Host", "localhost:" + std::to_string(port)}},
      {{"Origin", "http://127.0.0.1:" + std::to_string(port)}},
      {{"Host", "localhost:" + std::to_string(port)}, {"Origin", "http://localhost:" + std::to_string(port)}},
  };
  for (const auto& h : ours)
    EXPECT_EQ(http(port, "POST", "/invoke/plugin%3Aevent%7Cemit", with(bearer(), h), emit_body).status, 200);
  // One event for each of the three accepted header sets. It also shows that the counter works,
  // which gives the zero above its meaning.
  EXPECT_EQ(emitted.load(), 3);
}

TEST_F(shell_bridge_server, PageFilesAreServedWithoutKey) {
  auto entry = find_asset("/index.html");
  ASSERT_TRUE(entry);
  std::string plain = decompress_asset(*entry);

  auto br = http(port, "GET", "/", {{"Accept-Encoding", "gzip, deflate, br"}});
  EXPECT_EQ(br.status, 200);
  EXPECT_EQ(br.header("content-encoding"), "br");
  EXPECT_EQ(br.header("content-type"), "text/html");
  // For a client that takes Brotli the stored bytes go out as they are, with no decompression on
  // the way.
  EXPECT_EQ(br.body, std::string(entry->compressed));

  // Without Brotli the page is unpacked first. Paths that match no file also answer 200 with the
  // entry page, so a missing script comes back as text/html and not as 404.
  for (const std::string target : {"/index.html", "/", "/library/albums", "/assets/gone-1234.js", "/index"}) {
    auto r = http(port, "GET", target, {{"Accept-Encoding", "gzip"}});
    EXPECT_EQ(r.status, 200) << target;
    EXPECT_FALSE(r.has("content-encoding")) << target;
    EXPECT_EQ(r.header("content-type"), "text/html") << target;
    EXPECT_EQ(r.body, plain) << target;
  }

  auto head = http(port, "HEAD", "/index.html");
  EXPECT_EQ(head.status, 200);
  // This request names no accepted coding, so the length is that of the unpacked page even though
  // HEAD sends no body.
  EXPECT_EQ(head.header("content-length"), std::to_string(plain.size()));
  EXPECT_EQ(head.body, "");
  EXPECT_EQ(http(port, "POST", "/index.html", {}, "{}").status, 405);
}

// Success is 200 and failure is 400, and both bodies are JSON; an error is a JSON string holding
// its text. An empty body is accepted by commands that need no arguments.
TEST_F(shell_bridge_server, InvokeAnswersWithTheCommandOutcome) {
  struct Case {
    std::string target, body;
    int status;
    // Bytes in a command name that are not UTF-8, such as %FF, come back as U+FFFD, since the
    // answer has to be valid JSON. The expected text is split after \xBD because C++ would
    // otherwise read the "bad" that follows as more hex digits.
    std::string answer;  // "{...}": any JSON object
  } cases[] = {
      {"/invoke/foo", "", 400, "\"Command foo not found\""},
      {"/invoke/", "", 400, "\"Command  not found\""},
      {"/invoke/%FFbad%C3", "{}", 400,
       "\"Command \xEF\xBF\xBD"
       "bad\xEF\xBF\xBD not found\""},
      {"/invoke/plugin%3Aapp%7Cname", "", 200, "\"Orvanta\""},
      {"/invoke/plugin:window%7Cclose", "", 400, "\"Command plugin:window|close not allowed by ACL\""},
      {"/invoke/plugin%3Aevent%7Clisten", R"({"event":"no spaces"})", 400,
       "\"Event name must include only alphanumeric characters, `-`, `/`, `:` and `_`.\""},
      {"/invoke/get_settings", "", 200, "{...}"},
      {"/invoke/set_composer_fallback", "enabled=true", 400,
       "\"invalid args `enabled` for command `set_composer_fallback`: command set_composer_fallback expected a "
       "value for key enabled but the IPC call used a bytes payload\""},
      {"/invoke/set_composer_fallback", R"({"enabled":)" + test::nested_arrays(1'000'000) + "}", 400,
       "\"invalid args `enabled` for command `set_composer_fallback`: command set_composer_fallback expected a "
       "value for key enabled but the IPC call used a bytes payload\""},
      {"/invoke/set_composer_fallback", R"({"enabled":")" + std::string(9'000'000, 'x') + R"("})", 400,
       "\"invalid args `enabled` for command `set_composer_fallback`: invalid type: string \\\"" +
           std::string(199, 'x') + "\u2026\\\", expected a boolean\""},
  };
  // Two rows test extreme input. A million nested arrays must get the same answer as a body that
  // is not JSON, without exhausting the stack. A string of nine million characters is quoted in
  // the error with only its first 199 and an ellipsis, so the answer stays short.
  for (const auto& c : cases) {
    auto r = http(port, "POST", c.target, bearer(), c.body);
    EXPECT_EQ(r.status, c.status) << c.target;
    EXPECT_EQ(r.header("content-type"), "application/json") << c.target;
    // The settings themselves are not pinned here, only that they arrive as an object.
    if (c.answer == "{...}")
      EXPECT_TRUE(Json::parse(r.body).is_object()) << r.body;
    else
      EXPECT_EQ(r.body, c.answer) << c.target;
  }
}

TEST_F(shell_bridge_server, LargeBodiesAreAccepted) {
  // 64u << 20 is 67,108,864 characters of padding, all inside valid JSON that the command has no
  // use for.
  std::string body = R"({"pad":")" + std::string(64u << 20, 'x') + R"("})";
  // With Expect: 100-continue a client may hold the body back until the server agrees to read it,
  // so the server has to answer that before the upload can go on.
  auto r = http(port, "POST", "/invoke/plugin%3Aapp%7Cname", with(bearer(), {{"Expect", "100-continue"}}), body);
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "\"Orvanta\"");
}

TEST_F(shell_bridge_server, KeepAliveConnectionsServeManyRequests) {
  test::write_file(dir / "music/a.mp3", "0123456789");
  scope.allow(dir / "music");
  // All requests up to the next client share one socket, so any stray or missing byte in one
  // answer would garble the next.
  test::HttpClient c(port);
  EXPECT_EQ(c.send("GET", "/").status, 200);
  EXPECT_EQ(c.send("POST", "/invoke/plugin%3Aapp%7Cname", bearer()).body, "\"Orvanta\"");
  // A refusal keeps the connection open here because a GET without a body leaves nothing unread.
  EXPECT_EQ(c.send("GET", "/asset/nope", {}).status, 401);
  EXPECT_EQ(c.send("GET", asset_target(dir / "music/a.mp3"), with(bearer(), {{"Range", "bytes=2-4"}})).body, "234");
  // HEAD announces 10 bytes but must send none; body bytes here would be taken for the start of
  // the next answer.
  EXPECT_EQ(c.send("HEAD", asset_target(dir / "music/a.mp3"), bearer()).header("content-length"), "10");
  // The command fails, but its body has been read, so the connection can go on.
  EXPECT_EQ(c.send("POST", "/invoke/foo", bearer(), "{}").status, 400);
  EXPECT_EQ(c.send("GET", "/index.html").status, 200);

  // A refused request whose body was never read ends its connection.
  test::HttpClient refused(port);
  // The key is refused before the two body bytes are read. Left on the socket, they would be
  // parsed as the start of the next request, so the server has to close.
  EXPECT_EQ(refused.send("POST", "/invoke/foo", {}, "{}").status, 401);
  EXPECT_TRUE(refused.closed_by_server());
}

// The hub numbers events with one count for all windows: mini gets ids 1 and 3, main gets 2 and 3.
// A gap in the ids one window sees is therefore normal.
TEST_F(shell_bridge_server, EventsReachOnlyTheirWindow) {
  int status = 0;
  // The last argument receives the status of the handshake, 101 when the upgrade succeeds.
  test::WsClient main_ws(port, "/events?window=main", cookie(), &status);
  ASSERT_TRUE(main_ws.open());
  EXPECT_EQ(status, 101);
  test::WsClient mini_ws(port, "/events?window=mini", bearer(), &status);
  ASSERT_TRUE(mini_ws.open());
  // Without a window parameter the socket counts as main, so it gets the same frames as main_ws.
  test::WsClient default_ws(port, "/events", bearer(), &status);
  ASSERT_TRUE(default_ws.open());

  // Emits through the HTTP route, as a page would, and returns the status so that each call can be
  // checked.
  auto emit_to = [&](const std::string& label, const std::string& event, const Json& payload) {
    Json args = {{"target", label}, {"event", event}, {"payload", payload}};
    return http(port, "POST", "/invoke/plugin%3Aevent%7Cemit_to", bearer(), args.dump()).status;
  };
  ASSERT_EQ(emit_to("mini", "player-state", Json{{"playing", true}}), 200);
  ASSERT_EQ(emit_to("main", "for-main", 7), 200);
  // Emitted inside the process and not over HTTP; both ways feed the same hub and the same count.
  hub.emit_all("everyone", nullptr);

  // Each window's first frame is the first event addressed to it: the mini
  // window's event never reached `main`.
  Json first_mini = Json::parse(mini_ws.read_text());
  EXPECT_EQ(first_mini.dump(), R"({"event":"player-state","id":1,"payload":{"playing":true}})");
  EXPECT_EQ(Json::parse(main_ws.read_text()).dump(), R"({"event":"for-main","id":2,"payload":7})");
  EXPECT_EQ(Json::parse(default_ws.read_text()).dump(), R"({"event":"for-main","id":2,"payload":7})");
  for (auto* ws : {&main_ws, &mini_ws, &default_ws})
    EXPECT_EQ(Json::parse(ws->read_text()).dump(), R"({"event":"everyone","id":3,"payload":null})");
}

// The browser WebSocket API cannot set an Authorization header, so a page depends on the cookie
// here. The cookie alone is not enough: a foreign Origin gets 403 even with the right key.
TEST_F(shell_bridge_server, EventsNeedTheKeyAndOurOrigin) {
  struct Case {
    Headers headers;
    int status;
  } cases[] = {
      {{}, 401},
      {with(cookie(), {{"Origin", "http://evil.example"}}), 403},
      {with(cookie(), {{"Origin", "http://localhost:" + std::to_string(port)}}), 101},
  };
  for (const auto& c : cases) {
    int status = 0;
    test::WsClient ws(port, "/events?window=main", c.headers, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(ws.open(), c.status == 101);
  }
}

// Outside the scope the answer is 403 whether or not the file exists, so it gives nothing away
// about other folders. Inside it, a missing file or a folder is 404. The path may be encoded as
// one component or written with plain slashes.
TEST_F(shell_bridge_server, AssetRouteServesOnlyInsideTheScope) {
  const std::string song = pattern(1000);
  test::write_file(dir / "music/song.mp3", song);
  test::write_file(dir / "music/with space \xC3\xA9.flac", "flac");
  // This folder's name begins with the allowed one's, so a plain comparison of text prefixes would
  // let it through.
  test::write_file(dir / "musicx/a.mp3", "x");
  test::write_file(dir / "secret.txt", "secret");
  // The link lies inside the allowed folder but leads out of it, so the check has to follow links
  // before it decides.
  fs::create_symlink(dir / "secret.txt", dir / "music/escape.mp3");
  scope.allow(dir / "music");
  const std::string d = dir.path().string();

  struct Case {
    std::string target;
    int status;
    std::string type;
  } cases[] = {
      {asset_target(d + "/music/song.mp3"), 200, "audio/mpeg"},
      {asset_target(d + "/music/with space \xC3\xA9.flac"), 200, "audio/flac"},
      {"/asset" + d + "/music/song.mp3", 200, "audio/mpeg"},
      {asset_target(d + "/music/../secret.txt"), 403, ""},
      {"/asset" + d + "/music/../secret.txt", 403, ""},
      {asset_target(d + "/music/escape.mp3"), 403, ""},
      {asset_target(d + "/musicx/a.mp3"), 403, ""},
      {asset_target(d + "/secret.txt"), 403, ""},
      {asset_target(d + "/elsewhere/none.mp3"), 403, ""},
      {"/asset" + d + "/music/song.mp3%00/../../secret.txt", 403, ""},
      {asset_target(d + "/music/none.mp3"), 404, ""},
      {asset_target(d + "/music"), 404, ""},
  };
  for (const auto& c : cases) {
    auto r = http(port, "GET", c.target, bearer());
    EXPECT_EQ(r.status, c.status) << c.target;
    // Refusals and misses have no file type or range support to compare.
    if (c.status != 200) continue;
    EXPECT_EQ(r.header("content-type"), c.type) << c.target;
    EXPECT_EQ(r.header("accept-ranges"), "bytes") << c.target;
  }
  EXPECT_EQ(http(port, "GET", asset_target(d + "/music/song.mp3"), bearer()).body, song);
}

// The suffix and open-ended forms are resolved against the 1000 bytes: "bytes=500-5000" ends at
// 999 and sends 500 bytes. A list of ranges is ignored, so it gets 200 and the whole file.
TEST_F(shell_bridge_server, AssetRangesAndHead) {
  const std::string song = pattern(1000);
  test::write_file(dir / "music/song.mp3", song);
  scope.allow(dir / "music");
  const std::string target = asset_target(dir / "music/song.mp3");

  struct Case {
    std::string range;
    int status;
    std::string content_range;
    // Where the expected body lies in the song. Ranges are inclusive, so 0-9 has a length of 10.
    size_t first, length;
  } cases[] = {
      {"bytes=0-9", 206, "bytes 0-9/1000", 0, 10},
      {"bytes=990-", 206, "bytes 990-999/1000", 990, 10},
      {"bytes=-5", 206, "bytes 995-999/1000", 995, 5},
      {"bytes=500-5000", 206, "bytes 500-999/1000", 500, 500},
      {"bytes=1000-", 416, "bytes */1000", 0, 0},
      {"bytes=-0", 416, "bytes */1000", 0, 0},
      {"bytes=0-1,4-5", 200, "", 0, 1000},
  };
  for (const auto& c : cases) {
    auto r = http(port, "GET", target, with(bearer(), {{"Range", c.range}}));
    EXPECT_EQ(r.status, c.status) << c.range;
    EXPECT_EQ(r.header("content-range"), c.content_range) << c.range;
    if (c.status != 416) {
      EXPECT_EQ(r.body, song.substr(c.first, c.length)) << c.range;
      EXPECT_EQ(r.header("content-length"), std::to_string(c.length)) << c.range;
    }
  }
  // HEAD honours the range too: 206 and the length of bytes 10 to 19, but no body.
  auto head = http(port, "HEAD", target, with(bearer(), {{"Range", "bytes=10-19"}}));
  EXPECT_EQ(head.status, 206);
  EXPECT_EQ(head.header("content-length"), "10");
  EXPECT_EQ(head.body, "");
}

TEST_F(shell_bridge_server, LargeFilesStreamWhole) {
  // 3,145,728 + 17 bytes: the odd tail means that blocks of a power-of-two size cannot end exactly
  // at the end of the file, so the last, shorter one is tested as well.
  const std::string big = pattern((3u << 20) + 17);
  test::write_file(dir / "music/big.flac", big);
  scope.allow(dir / "music");
  const std::string target = asset_target(dir / "music/big.flac");
  EXPECT_EQ(http(port, "GET", target, bearer()).body, big);
  // Starts 4 bytes before 256 KiB and ends just past 1 MiB, so the range crosses both boundaries
  // without being aligned to either. Its length is 1048600 - 262140 + 1 = 786,461 bytes.
  auto r = http(port, "GET", target, with(bearer(), {{"Range", "bytes=262140-1048600"}}));
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(r.body, big.substr(262140, 1048600 - 262140 + 1));
}

// Each server below stays alive until the test ends unless it is stopped, and later steps rely on
// which ports are still held.
TEST_F(shell_bridge_server, PortIsRememberedAndChosen) {
  uint16_t first = port;
  EXPECT_EQ(test::read_file(port_file()), std::to_string(first) + "\n");
  EXPECT_EQ(server->launch_url(), "http://127.0.0.1:" + std::to_string(first) + "/launch?key=" + key());
  EXPECT_EQ(server->launch_url(true), server->launch_url() + "&window=mini");
  // The port has to be free before the next server can take it.
  server->stop();

  // The next launch takes the same port again (and with it the page's origin).
  BridgeServer again(app, hub, scope, {std::nullopt, port_file()});
  again.start();
  EXPECT_EQ(again.port(), first);
  // The port is kept but the key is new, so a cookie from the earlier run no longer opens the
  // bridge.
  EXPECT_NE(again.key(), key());
  EXPECT_EQ(http(first, "GET", "/launch?key=" + again.key()).status, 303);

  // The remembered port is taken: a free one, remembered from now on.
  BridgeServer other(app, hub, scope, {std::nullopt, port_file()});
  // "again" still holds the first port, so this server has to move and overwrite the shared port
  // file.
  other.start();
  EXPECT_NE(other.port(), first);
  EXPECT_EQ(test::read_file(port_file()), std::to_string(other.port()) + "\n");

  // A chosen port that is taken is an error; a free one is used.
  BridgeServer taken(app, hub, scope, {first, dir / "elsewhere/port"});
  // A port the caller asked for is not quietly swapped for another, unlike a remembered one; start
  // throws.
  EXPECT_THROW(taken.start(), AppError);
  // Read before the stop that frees it, so the next server can ask for a port known to have been
  // usable.
  uint16_t chosen = other.port();
  other.stop();
  BridgeServer chosen_server(app, hub, scope, {chosen, dir / "elsewhere/port"});
  chosen_server.start();
  EXPECT_EQ(chosen_server.port(), chosen);
}

// Covers two kinds of open connection: a WebSocket waiting for events and a keep-alive client
// between requests. Both would otherwise wait without end, so stop has to break them off.
TEST_F(shell_bridge_server, StopEndsOpenConnections) {
  int status = 0;
  test::WsClient ws(port, "/events?window=main", bearer(), &status);
  ASSERT_TRUE(ws.open());
  test::HttpClient idle(port);
  ASSERT_EQ(idle.send("GET", "/").status, 200);
  server->stop();  // returns only once every connection has ended
  EXPECT_TRUE(idle.closed_by_server());
  EXPECT_ANY_THROW(ws.read_text());
  // The listening socket is gone as well, so a new connection fails outright.
  EXPECT_ANY_THROW(http(port, "GET", "/"));
}

// Starts the server while the app has no state yet. Setting the flag in the constructor is early
// enough, since SetUp reads it later.
class BridgeBeforeSetUpTest : public BridgeServerTest {
 protected:
  BridgeBeforeSetUpTest() { ready_at_start = false; }
};

using shell_bridge_before_setup = BridgeBeforeSetUpTest;

TEST_F(shell_bridge_before_setup, InvokeWaitsForSetUp) {
  // Page files answer at once; a call is answered once set-up has finished.
  EXPECT_EQ(http(port, "GET", "/").status, 200);
  // The call needs its own thread: it gets no answer until make_ready has run, and that is left to
  // this thread.
  auto call = std::async(std::launch::async, [&] { return http(port, "POST", "/invoke/foo", bearer()); });
  make_ready();
  // The result is the same whether the request arrived before or after set-up, so the test does
  // not depend on timing.
  auto r = call.get();
  EXPECT_EQ(r.status, 400);
  EXPECT_EQ(r.body, "\"Command foo not found\"");
}

}  // namespace
}  // namespace orvanta::shell
