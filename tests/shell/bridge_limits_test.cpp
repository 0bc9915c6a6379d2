// The bridge under hostile clients: silent and half-sent requests time out, a
// descriptor shortage never stops it for good, oversized bodies are refused
// before they are read, clients that do not read their answers or send large
// bodies slowly never lock others out, and /asset serves only regular files,
// never as active content, and never a file swapped in from outside.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <future>
#include <thread>

#include "app/app.hpp"
#include "lib/database.hpp"
#include "lib/file_scope.hpp"
#include "shell/asset_store.hpp"
#include "shell/bridge_client.hpp"
#include "shell/bridge_server.hpp"
#include "shell/event_hub.hpp"
#include "support/test_support.hpp"
#include "support/wait.hpp"

namespace fs = std::filesystem;

namespace orvanta::shell {
namespace {

using test::Headers;
using test::http;

// A raw loopback connection; reads give up after a few seconds.
class RawClient {
 public:
  explicit RawClient(uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~RawClient() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return connected_; }
  bool send(const std::string& s) {
    return ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(s.size());
  }
  // What arrives until `marker` has come (or the server closes, or `wait_ms` passes without a byte).
  std::string read_until(const std::string& marker, int wait_ms = 20'000) {
    std::string out;
    char c;
    while (out.find(marker) == std::string::npos) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, wait_ms) <= 0) break;
      if (::recv(fd_, &c, 1, 0) <= 0) {
        closed_ = true;
        break;
      }
      out += c;
    }
    return out;
  }
  // What arrives until the server closes or `wait_ms` passes without a byte.
  std::string read_all(int wait_ms = 5000) {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, wait_ms) <= 0) return out;
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
        return out;
      }
      out.append(buf, static_cast<size_t>(n));
    }
  }
  bool closed() const { return closed_; }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

// The process's descriptor limit for one test, put back at its end.
struct DescriptorLimit {
  rlimit old{};
  DescriptorLimit() { ::getrlimit(RLIMIT_NOFILE, &old); }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &old); }
  bool set(rlim_t soft) {
    rlimit r = old;
    r.rlim_cur = soft;
    return ::setrlimit(RLIMIT_NOFILE, &r) == 0;
  }
};

class BridgeLimitsTest : public ::testing::Test {
 protected:
  BridgeLimitsTest() : app(Services{&hub, &platform, &scope}) {
    app.set_state(test::fresh_app_state(dir.path(), app.services()));
  }

  void start(BridgeOptions options = {}) {
    options.port_file = dir / "data/bridge-port";
    server = std::make_unique<BridgeServer>(app, hub, scope, options);
    server->start();
    port = server->port();
  }

  Headers bearer() const { return {{"Authorization", "Bearer " + server->key()}}; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port); }
  static std::string asset_target(const fs::path& p) { return "/asset/" + test::encode_component(p.string()); }

  test::TempDir dir;
  EventHub hub;
  FileScope scope;
  test::FakePlatform platform;
  App app;
  std::unique_ptr<BridgeServer> server;
  uint16_t port = 0;
};

using shell_bridge_limits = BridgeLimitsTest;

TEST_F(shell_bridge_limits, SilentAndHalfSentRequestsAreClosedAfterTheHeadTimeOut) {
  BridgeOptions o;
  o.first_request_timeout = std::chrono::milliseconds(200);
  o.head_timeout = std::chrono::milliseconds(200);
  start(o);
  RawClient silent(port), half(port);
  half.send("GET / HTTP/1.1\r\nHost: " + host() + "\r\nX-Slow: ");
  silent.read_all(10'000);
  half.read_all(10'000);
  EXPECT_TRUE(silent.closed());
  EXPECT_TRUE(half.closed());
  EXPECT_EQ(http(port, "GET", "/", {}).status, 200);
}

TEST_F(shell_bridge_limits, IdleConnectionsUnderALowDescriptorLimitNeverStopTheBridge) {
  DescriptorLimit limit;
  ASSERT_TRUE(limit.set(std::min<rlim_t>(limit.old.rlim_cur, 256)));

  start();
  {
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 150; ++i) {
      auto c = std::make_unique<RawClient>(port);
      if (!c->connected()) break;
      idle.push_back(std::move(c));
    }
    ASSERT_GE(idle.size(), 100u);
    // The server takes what it can: connections up to its cap, or descriptors
    // until none is left.
    auto out_of_descriptors = [] {
      int fd = ::dup(0);
      if (fd >= 0) ::close(fd);
      return fd < 0 && errno == EMFILE;
    };
    ASSERT_TRUE(test::wait_until([&] {
      return server->open_connections() >= server->connection_limit() || out_of_descriptors();
    })) << server->open_connections()
        << " of " << server->connection_limit() << " connections taken";
  }
  // The idle connections are gone: the bridge answers again.
  auto answered = std::async(std::launch::async, [&] { return http(port, "GET", "/", {}).status; });
  ASSERT_EQ(answered.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "the bridge stopped answering";
  EXPECT_EQ(answered.get(), 200);
  EXPECT_EQ(http(port, "POST", "/invoke/plugin%3Aapp%7Cname", bearer()).status, 200);
}

TEST_F(shell_bridge_limits, ABodyOverTheCapIsRefusedBeforeItIsRead) {
  start();
  RawClient c(port);
  c.send("POST /invoke/plugin%3Aapp%7Cname HTTP/1.1\r\nHost: " + host() + "\r\nAuthorization: Bearer " + server->key() +
         "\r\nContent-Length: " + std::to_string(kBridgeBodyLimit + 1) + "\r\n\r\n{\"pad\":\"");
  std::string answer = c.read_all();
  EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
  EXPECT_TRUE(c.closed());
  // A 20 MiB picture as a JSON array of numbers fits.
  EXPECT_GE(kBridgeBodyLimit, (20u << 20) * 4 + 4096);
  EXPECT_GE(kBridgeBodyLimit, 64u << 20);
}

TEST_F(shell_bridge_limits, AFifoNamedLikeASongIsNotServedAndDoesNotHang) {
  fs::create_directories(dir / "music");
  ASSERT_EQ(::mkfifo((dir / "music/song.mp3").c_str(), 0600), 0);
  scope.allow(dir / "music");
  start();
  auto r =
      std::async(std::launch::async, [&] { return http(port, "GET", asset_target(dir / "music/song.mp3"), bearer()); });
  if (r.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    int w = ::open((dir / "music/song.mp3").c_str(), O_WRONLY | O_NONBLOCK);  // let the stuck request go
    if (w >= 0) ::close(w);
    FAIL() << "the request hangs on the FIFO";
  }
  EXPECT_EQ(r.get().status, 404);
}

TEST_F(shell_bridge_limits, AssetAnswersAreNeverActiveContent) {
  test::write_file(dir / "music/page.html", "<script>fetch('/invoke/x')</script>");
  test::write_file(dir / "music/pic.svg", "<svg xmlns='http://www.w3.org/2000/svg'><script>1</script></svg>");
  test::write_file(dir / "music/song.mp3", "abc");
  scope.allow(dir / "music");
  start();
  struct Case {
    fs::path file;
    Headers extra;
    int status;
    std::string type;
  } cases[] = {
      {dir / "music/page.html", {}, 200, "application/octet-stream"},
      {dir / "music/pic.svg", {}, 200, "image/svg+xml"},
      {dir / "music/song.mp3", {}, 200, "audio/mpeg"},
      {dir / "music/song.mp3", {{"Range", "bytes=1-"}}, 206, "audio/mpeg"},
      {dir / "music/song.mp3", {{"Range", "bytes=9-"}}, 416, ""},
      {dir / "music/none.html", {}, 404, ""},
      {dir / "secret.html", {}, 403, ""},
  };
  for (const auto& c : cases) {
    Headers h = bearer();
    h.insert(h.end(), c.extra.begin(), c.extra.end());
    for (const char* method : {"GET", "HEAD"}) {
      auto r = http(port, method, asset_target(c.file), h);
      EXPECT_EQ(r.status, c.status) << method << " " << c.file;
      EXPECT_EQ(r.header("x-content-type-options"), "nosniff") << c.file;
      EXPECT_EQ(r.header("content-security-policy"), "sandbox") << c.file;
      if (!c.type.empty()) {
        EXPECT_EQ(r.header("content-type"), c.type) << c.file;
      }
    }
  }
}

}  // namespace
}  // namespace orvanta::shell

namespace orvanta::shell {
namespace {

TEST_F(shell_bridge_limits, ABurstOfConnectionsWaitsInsteadOfBeingReset) {
  // The burst's sockets and the bridge's connections need a few thousand descriptors.
  DescriptorLimit limit;
  if (!limit.set(std::max<rlim_t>(limit.old.rlim_cur, 8192))) GTEST_SKIP() << "descriptor limit too low for the burst";
  start();
  constexpr int kBurst = 2000;
  const std::string body = R"({"pad":")" + std::string(20000, 'x') + R"("})";
  const std::string request =
      "POST /invoke/plugin%3Aapp%7Cname HTTP/1.1\r\nHost: " + host() + "\r\nAuthorization: Bearer " + server->key() +
      "\r\nConnection: close\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
      "\r\n\r\n" + body;
  std::vector<int> fds;
  int refused = 0;
  for (int i = 0; i < kBurst; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS) ++refused;
    fds.push_back(fd);
  }
  // Each sends its request once it is connected, then reads its answer to the end.
  std::vector<std::string> got(kBurst);
  std::vector<int> state(kBurst, 0);  // 0 connecting, 1 sent, 2 done
  int broken = 0, answered = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (answered + broken < kBurst && std::chrono::steady_clock::now() < deadline) {
    std::vector<pollfd> ps;
    std::vector<int> idx;
    for (int i = 0; i < kBurst; ++i) {
      if (state[i] == 2) continue;
      ps.push_back({fds[i], static_cast<short>(state[i] == 0 ? POLLOUT : POLLIN), 0});
      idx.push_back(i);
    }
    if (::poll(ps.data(), ps.size(), 1000) <= 0) continue;
    for (size_t k = 0; k < ps.size(); ++k) {
      int i = idx[k];
      if (!ps[k].revents) continue;
      if (state[i] == 0) {
        ssize_t n = ::send(fds[i], request.data(), request.size(), MSG_NOSIGNAL);
        if (n == static_cast<ssize_t>(request.size())) {
          state[i] = 1;
        } else {
          state[i] = 2;
          ++broken;
        }
        continue;
      }
      char buf[4096];
      ssize_t n = ::recv(fds[i], buf, sizeof buf, 0);
      if (n > 0) {
        got[i].append(buf, static_cast<size_t>(n));
        continue;
      }
      state[i] = 2;
      if (n == 0 && got[i].rfind("HTTP/1.1 200", 0) == 0)
        ++answered;
      else
        ++broken;
    }
  }
  for (int fd : fds) ::close(fd);
  std::printf("burst: %d answered, %d broken, %d refused at connect\n", answered, broken, refused);
  EXPECT_EQ(refused, 0);
  EXPECT_EQ(broken, 0);
  EXPECT_EQ(answered, kBurst);
}

}  // namespace
}  // namespace orvanta::shell

namespace orvanta::shell {
namespace {

// Clients that do not read what they asked for, and large bodies that arrive slowly.
class SlowClientsTest : public BridgeLimitsTest {
 protected:
  // A keyless client that asks for the page's largest file many times at once
  // and never reads the answers.
  std::unique_ptr<RawClient> slow_reader() {
    const EmbeddedAsset* largest = nullptr;
    for (const auto& a : embedded_assets())
      if (!largest || a.plain_size > largest->plain_size) largest = &a;
    const std::string one = "GET " + std::string(largest->path) + " HTTP/1.1\r\nHost: " + host() + "\r\n\r\n";
    // Answers far beyond what the sockets' buffers hold.
    size_t copies = std::clamp<size_t>((32u << 20) / std::max<size_t>(largest->plain_size, 1), 8, 600);
    std::string pipelined;
    for (size_t i = 0; i < copies; ++i) pipelined += one;
    auto c = std::make_unique<RawClient>(port);
    EXPECT_TRUE(c->connected());
    c->send(pipelined);
    return c;
  }

  // A keyed call with a large body that starts and then comes a byte at a time.
  // It holds a turn for large bodies once the server asks for the body.
  struct Trickle {
    std::unique_ptr<RawClient> client;
    std::thread sender;
    std::atomic<bool> stop{false};
    ~Trickle() {
      stop = true;
      if (sender.joinable()) sender.join();
    }
  };
  std::unique_ptr<Trickle> trickle() {
    auto t = std::make_unique<Trickle>();
    t->client = std::make_unique<RawClient>(port);
    t->client->send("POST /invoke/plugin%3Aapp%7Cname HTTP/1.1\r\nHost: " + host() + "\r\nAuthorization: Bearer " +
                    server->key() + "\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(5u << 20) +
                    "\r\n\r\n");
    std::string asked = t->client->read_until("\r\n\r\n");
    EXPECT_EQ(asked.rfind("HTTP/1.1 100", 0), 0u) << "the body was never asked for: " << asked;
    t->client->send("{\"pad\":\"");
    Trickle* raw = t.get();
    t->sender = std::thread([raw] {
      while (!raw->stop && raw->client->send("x")) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    });
    return t;
  }

  std::future<test::Reply> large_call() {
    std::string body = R"({"pad":")" + std::string((5u << 20) + 100, 'x') + R"("})";
    return std::async(std::launch::async,
                      [this, body] { return http(port, "POST", "/invoke/plugin%3Aapp%7Cname", bearer(), body); });
  }

  // Whether the answer came; when it did not, the server is stopped so the
  // waiting client ends.
  bool answered(std::future<test::Reply>& f) {
    if (f.wait_for(test::kWaitLimit) == std::future_status::ready) return true;
    server->stop();
    return false;
  }
};

using shell_bridge_slow_clients = SlowClientsTest;

TEST_F(shell_bridge_slow_clients, AConnectionThatDoesNotReadLosesItsSlotAfterTheWriteTimeOut) {
  BridgeOptions o;
  o.write_timeout = std::chrono::milliseconds(300);
  start(o);
  std::vector<std::unique_ptr<RawClient>> readers;
  for (int i = 0; i < 3; ++i) readers.push_back(slow_reader());
  EXPECT_TRUE(test::wait_until([&] { return server->load().closed_not_reading >= 3; }));
  EXPECT_TRUE(test::wait_until([&] { return server->load().open == 0; }));
  for (auto& r : readers) {
    r->read_all();
    EXPECT_TRUE(r->closed());
  }
  EXPECT_EQ(http(port, "GET", "/", {}).status, 200);
}

TEST_F(shell_bridge_slow_clients, AtTheCapConnectionsThatDoNotReadMakeRoomForThePageAndCalls) {
  BridgeOptions o;
  o.max_connections = 4;  // the write time-out stays far off: room is made at once
  start(o);
  std::vector<std::unique_ptr<RawClient>> readers;
  for (int i = 0; i < 6; ++i) readers.push_back(slow_reader());
  ASSERT_TRUE(test::wait_until([&] { return server->load().waiting_to_write >= 4; }));

  auto page = std::async(std::launch::async, [&] { return http(port, "GET", "/index.html", {}); });
  ASSERT_TRUE(answered(page)) << "a fresh page request waits behind connections that do not read";
  EXPECT_EQ(page.get().status, 200);
  auto count = std::async(std::launch::async, [&] { return http(port, "POST", "/invoke/songs_count", bearer()); });
  ASSERT_TRUE(answered(count)) << "a keyed call waits behind connections that do not read";
  auto r = count.get();
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, "0");
  EXPECT_GE(server->load().closed_not_reading, 2u);
  EXPECT_LE(server->load().open, 4u);
}

TEST_F(shell_bridge_slow_clients, ALargeBodyArrivingSlowlyDoesNotHoldUpAnother) {
  start();
  auto slow = trickle();
  auto second = large_call();
  ASSERT_TRUE(answered(second)) << "a large body waits behind one that arrives slowly";
  EXPECT_EQ(second.get().status, 200);
}

TEST_F(shell_bridge_slow_clients, LargeBodiesThatNeverFinishLoseTheirTurn) {
  BridgeOptions o;
  o.large_body_timeout = std::chrono::milliseconds(300);
  start(o);
  auto first = trickle();
  auto second = trickle();
  auto third = large_call();
  ASSERT_TRUE(answered(third)) << "a large body waits without limit behind ones that never finish";
  int status = third.get().status;
  EXPECT_TRUE(status == 200 || status == 503) << status;
  for (auto* t : {first.get(), second.get()}) {
    t->client->read_all();
    EXPECT_TRUE(t->client->closed());
  }
  EXPECT_EQ(large_call().get().status, 200);  // the turns came free
}

}  // namespace
}  // namespace orvanta::shell

namespace orvanta::shell {
namespace {

TEST_F(shell_bridge_limits, AFileSwappedForALinkToOutsideIsNeverServed) {
  // A picture picked in the program's own dialog, and a song in a music folder,
  // each swapped back and forth with a link to a file outside while /asset is asked for it.
  test::write_file(dir / "pics/cover.png", "inside");
  test::write_file(dir / "music/song.mp3", "inside");
  test::write_file(dir / "outside/secret", "OUTSIDE");
  scope.allow_file(dir / "pics/cover.png");
  scope.allow(dir / "music");
  start();
  for (const fs::path& name : {dir / "pics/cover.png", dir / "music/song.mp3"}) {
    std::atomic<bool> stop{false};
    std::thread swapper([&] {
      const fs::path link = name.string() + ".link", copy = name.string() + ".copy";
      std::error_code ec;
      while (!stop) {
        fs::create_symlink(dir / "outside/secret", link, ec);
        fs::rename(link, name, ec);
        test::write_file(copy, "inside");
        fs::rename(copy, name, ec);
      }
    });
    test::HttpClient client(port);
    int inside = 0, outside = 0;
    for (int i = 0; i < 3000; ++i) {
      auto r = client.send("GET", asset_target(name), bearer());
      if (r.body == "OUTSIDE") ++outside;
      if (r.status == 200 && r.body == "inside") ++inside;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(outside, 0) << name;
    EXPECT_GT(inside, 0) << name;
  }
}

}  // namespace
}  // namespace orvanta::shell
