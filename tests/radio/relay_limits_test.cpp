// The relay's accept loop when the process has no descriptors left: it waits for
// some to come back instead of spinning on the queued connection.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

#include "radio/raw_client.hpp"
#include "radio/relay_server.hpp"
#include "support/wait.hpp"

namespace orvanta::radio {
namespace {

int open_descriptors() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n - 1;  // the listing's own
}

TEST(RelayLimits, OutOfDescriptorsDoesNotSpin) {
  auto relay = StreamRelay::start({});
  std::string request = "GET /stream/none?t=" + relay->token() + " HTTP/1.1\r\n\r\n";
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  std::vector<std::unique_ptr<test::RawClient>> clients;
  {
    // The client's socket is taken first, then every descriptor left: its
    // connection waits in the listener's queue while accept fails with EMFILE.
    clients.push_back(std::make_unique<test::RawClient>(test::RawClient::Unconnected{}));
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(open_descriptors() + 64);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    std::vector<int> filler;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) filler.push_back(fd);
    ASSERT_FALSE(filler.empty());
    const auto connected = std::chrono::steady_clock::now();
    clients[0]->connect(relay->port());
    // Tried and refused a few times: each try after the first follows a pause.
    bool refused = test::wait_until([&] { return relay->refused_accepts() >= 3; });
    const uint64_t tries = relay->refused_accepts();
    const auto elapsed = std::chrono::steady_clock::now() - connected;
    for (int fd : filler) ::close(fd);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_TRUE(refused) << "the queued connection was never tried";
    EXPECT_LE(tries, 1 + static_cast<uint64_t>(elapsed / kOutOfDescriptorsPause))
        << "the accept loop spun while out of descriptors";
  }
  // Descriptors back: the queued connection is served.
  clients[0]->send(request);
  EXPECT_EQ(clients[0]->read_to_close().substr(0, 22), "HTTP/1.1 404 Not Found");
}

}  // namespace
}  // namespace orvanta::radio
