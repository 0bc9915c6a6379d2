// Discovery against a fake SSDP responder on 127.0.0.1 (never the multicast group);
// descriptions come from a recording stand-in, since home-network hosts cannot
// be served from loopback.
#include "receiver/discovery.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include "lib/app_error.hpp"
#include "support/wait.hpp"

namespace orvanta::receiver {
namespace {

// Answers every M-SEARCH with the datagrams given, from its own port.
class FakeSsdpResponder {
 public:
  // The port is left at 0, so the system picks a free one, which getsockname then reads back. The
  // thread starts last, once the socket and port that it and the tests use are set.
  explicit FakeSsdpResponder(std::vector<std::string> answers) : answers_(std::move(answers)) {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { run(); });
  }
  // The order matters: raise the flag, wait for the thread, then close. Closing first would pull
  // the socket from under run(). The wait is short because the loop wakes every 20 ms.
  ~FakeSsdpResponder() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  uint16_t port() const { return port_; }
  // Returns a copy made under the lock, as the thread may add to the list at any moment.
  std::vector<std::string> searches() {
    std::lock_guard lk(m_);
    return searches_;
  }

 private:
  void run() {
    while (!stop_) {
      pollfd p{fd_, POLLIN, 0};
      // The time-out makes the loop look at stop_ again even when no search arrives. Zero means
      // nothing came and a negative value is an error, and both go round again.
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[2048];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      ssize_t n = ::recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) continue;
      {
        // The search is recorded before any answer goes out, so a test that has seen an answer
        // also finds its search. The lock is released before sending.
        std::lock_guard lk(m_);
        searches_.emplace_back(buf, static_cast<size_t>(n));
      }
      // One datagram for each answer, in the order given, back to the address the search came
      // from. Every search gets the full set again.
      for (auto& a : answers_) ::sendto(fd_, a.data(), a.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }

  // Not changed after construction, so the thread reads it without the lock.
  std::vector<std::string> answers_;
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::mutex m_;
  // Guarded by m_, as the thread writes it while tests read it.
  std::vector<std::string> searches_;
  std::thread thread_;
};

// The header name is a parameter so that tests can vary its spelling.
std::string answer(const std::string& header, const std::string& location) {
  return "HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=1800\r\nEXT:\r\n" + header + ": " + location +
         "\r\nST: urn:schemas-sony-com:service:ScalarWebAPI:1\r\n\r\n";
}

std::string audio_description(const std::string& name, const std::string& base) {
  return "<root><device><friendlyName>" + name +
         "</friendlyName><modelName>STR-DN1080</modelName>"
         "<av:X_ScalarWebAPI_BaseURL>" +
         base +
         "</av:X_ScalarWebAPI_BaseURL>"
         "<av:X_ScalarWebAPI_ServiceType>audio</av:X_ScalarWebAPI_ServiceType></device></root>";
}

TEST(Discovery, SearchesAndDescribesWhatAnswers) {
  // Of these eleven answers five lead to a fetch, and two receivers come out at the end.
  FakeSsdpResponder responder({
      answer("LOCATION", "http://192.168.1.20:52323/dd.xml"),
      answer("Location", "http://192.168.1.20:52323/dd.xml"),  // the same again, other spelling
      answer("LOCATION", "http://192.168.1.20:60000/dd.xml"),  // a second port naming the same base URL
      answer("LOCATION", "http://203.0.113.7:8080/dd.xml"),    // public: never fetched
      answer("LOCATION", "http://127.0.0.1:52323/dd.xml"),     // loopback: never fetched
      answer("LOCATION", "https://10.0.0.9/dd.xml"),           // another scheme: never fetched
      answer("LOCATION", "http://10.0.0.7/system-only.xml"),
      answer("LOCATION", "http://10.0.0.8/dd.xml"),
      "HTTP/1.1 200 OK\r\nST: no location\r\n\r\n",
      "LOCATION: http://10.0.0.99/too-big.xml\r\n" + std::string(5000, 'x'),  // oversized: its first 4096 bytes read
      "X: " + std::string(5000, 'x') + "\r\nLOCATION: http://10.0.0.98/past-the-cut.xml\r\n\r\n",
  });
  std::mutex m;
  std::vector<std::string> fetched;
  // Keyed by the exact URL that discovery asks for. The "Duplicate" entry differs from the first
  // in its base URL only by the trailing slash, which is dropped before the two are compared.
  const std::map<std::string, std::string> descriptions = {
      {"http://192.168.1.20:52323/dd.xml", audio_description("Living Room", "http://192.168.1.20:10000/sony")},
      {"http://192.168.1.20:60000/dd.xml", audio_description("Duplicate", "http://192.168.1.20:10000/sony/")},
      {"http://10.0.0.7/system-only.xml", "<X_ScalarWebAPI_ServiceType>system</X_ScalarWebAPI_ServiceType>"},
      {"http://10.0.0.8/dd.xml", "<X_ScalarWebAPI_ServiceType>audio</X_ScalarWebAPI_ServiceType>"},
  };
  DiscoveryOptions options;
  // Sends the search to the fake and keeps it off the real network.
  options.target_host = "127.0.0.1";
  options.target_port = responder.port();
  options.fetch = [&](const WebUrl& location) -> std::optional<std::string> {
    std::lock_guard lk(m);
    fetched.push_back(location.href());
    auto it = descriptions.find(location.href());
    // A location without an entry acts as a failed fetch. It must be passed over without ending
    // the discovery.
    if (it == descriptions.end()) return std::nullopt;
    return it->second;
  };

  auto found = discover_receivers(options);

  auto searches = responder.searches();
  // The default window leaves room for three searches. The short window in the next test has room
  // for one.
  ASSERT_EQ(searches.size(), 3u);
  for (auto& s : searches) EXPECT_EQ(s, kSearchRequest);
  EXPECT_EQ(std::string(kSearchRequest),
            "M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\nMAN: \"ssdp:discover\"\r\nMX: 2\r\n"
            "ST: urn:schemas-sony-com:service:ScalarWebAPI:1\r\n\r\n");

  // Each location is fetched once, in order of arrival, though the responder repeated its answers
  // for all three searches. "too-big.xml" stands within the first 4096 bytes of its datagram.
  // "past-the-cut.xml" comes after more than 5000 and is lost.
  EXPECT_EQ(fetched, (std::vector<std::string>{"http://192.168.1.20:52323/dd.xml", "http://192.168.1.20:60000/dd.xml",
                                               "http://10.0.0.7/system-only.xml", "http://10.0.0.8/dd.xml",
                                               "http://10.0.0.99/too-big.xml"}));
  // "Duplicate" falls away for its repeated base URL, "system-only.xml" for lacking the audio
  // service, and "too-big.xml" for having no description.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].name, "Living Room");
  EXPECT_EQ(found[0].model, "STR-DN1080");
  EXPECT_EQ(found[0].base_url, "http://192.168.1.20:10000/sony");
  EXPECT_EQ(found[1].name, "Sony receiver");
  EXPECT_EQ(found[1].model, "");
  // Its description names only the audio service, so the base URL comes from the host and the name
  // from the default.
  EXPECT_EQ(found[1].base_url, "http://10.0.0.8:10000/sony");
}

TEST(Discovery, NothingAnswers) {
  FakeSsdpResponder silent({});
  DiscoveryOptions options;
  options.target_host = "127.0.0.1";
  options.target_port = silent.port();
  // Keeps the test quick, and ends before a second search is due, hence the count of one below.
  options.window = std::chrono::milliseconds(300);
  options.fetch = [](const WebUrl&) -> std::optional<std::string> {
    ADD_FAILURE() << "nothing to fetch";
    return std::nullopt;
  };
  EXPECT_TRUE(discover_receivers(options).empty());
  EXPECT_EQ(silent.searches().size(), 1u);
}

TEST(Discovery, AStopEndsTheSearch) {
  // While answers are awaited: the window is longer than any test may wait.
  {
    FakeSsdpResponder silent({});
    std::stop_source stop;
    DiscoveryOptions options;
    options.target_host = "127.0.0.1";
    options.target_port = silent.port();
    options.window = std::chrono::seconds(40);
    options.stop = stop.get_token();
    // Nothing answers, so a call here would mean a location was made up.
    options.fetch = [](const WebUrl&) -> std::optional<std::string> {
      ADD_FAILURE() << "nothing to fetch";
      return std::nullopt;
    };
    // Runs on another thread because this one has to ask for the stop. The options are captured by
    // reference and outlive the search.
    auto search = std::async(std::launch::async, [&] { return discover_receivers(options); });
    // Once the search has arrived, discovery is waiting for answers, which is the state the stop
    // has to break.
    ASSERT_TRUE(test::wait_until([&] { return !silent.searches().empty(); }));
    stop.request_stop();
    ASSERT_EQ(search.wait_for(test::kWaitLimit), std::future_status::ready);
    EXPECT_TRUE(search.get().empty());
  }
  // Between descriptions: what was described is kept, nothing more is fetched.
  {
    FakeSsdpResponder responder(
        {answer("LOCATION", "http://10.0.0.7/dd.xml"), answer("LOCATION", "http://10.0.0.8/dd.xml")});
    std::stop_source stop;
    DiscoveryOptions options;
    options.target_host = "127.0.0.1";
    options.target_port = responder.port();
    options.stop = stop.get_token();
    std::vector<std::string> fetched;
    options.fetch = [&](const WebUrl& location) -> std::optional<std::string> {
      fetched.push_back(location.href());
      // The stop comes from inside the first fetch, while the second location is still waiting its
      // turn.
      stop.request_stop();
      return audio_description("Den", "http://10.0.0.7:10000/sony");
    };
    auto found = discover_receivers(options);
    EXPECT_EQ(fetched, std::vector<std::string>{"http://10.0.0.7/dd.xml"});
    // The description returned after the stop was asked is still used, so a stopped search gives
    // what it has and does not throw.
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "Den");
  }
}

TEST(Discovery, SearchTargetFromTheEnvironment) {
  ::setenv("ORVANTA_SSDP_TARGET", "127.0.0.1:4321", 1);
  // The variable is read on each call, so every change made in this test takes effect at once.
  auto options = default_discovery_options();
  EXPECT_EQ(options.target_host, "127.0.0.1");
  EXPECT_EQ(options.target_port, 4321);
  // In turn: no port, an empty port, a port that isn't a number, and one above 65535.
  for (const char* bad : {"127.0.0.1", "127.0.0.1:", "127.0.0.1:x", "127.0.0.1:70000"}) {
    ::setenv("ORVANTA_SSDP_TARGET", bad, 1);
    EXPECT_THROW(default_discovery_options(), AppError) << bad;
  }
  ::setenv("ORVANTA_SSDP_TARGET", "not-an-address:1900", 1);
  // Only the port is checked here. A host that is no address passes this step and fails when the
  // search starts.
  auto named = default_discovery_options();
  // Limits the wait should the search run instead of throwing.
  named.window = std::chrono::milliseconds(10);
  EXPECT_THROW(discover_receivers(named), AppError);
  ::unsetenv("ORVANTA_SSDP_TARGET");
  // With the variable gone, the standard SSDP multicast address and port return. Unsetting it also
  // keeps the value from reaching tests that run later in the same process.
  auto standard = default_discovery_options();
  EXPECT_EQ(standard.target_host, "239.255.255.250");
  EXPECT_EQ(standard.target_port, 1900);
}

}  // namespace
}  // namespace orvanta::receiver
