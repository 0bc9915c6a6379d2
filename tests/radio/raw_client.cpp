/*
 * Gives the tests a loopback TCP client that sends bytes exactly as given and gathers the answer
 * without parsing it. Received bytes pile up in one buffer for the client's lifetime, so each read
 * returns everything since the connection began. An unconnected client must be connected before it
 * sends or reads.
 */
#include "radio/raw_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>

#include "support/fake_http.hpp"

namespace orvanta::test {

namespace {

int open_client_socket() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error(std::string("raw client: no socket: ") + std::strerror(errno));
  return fd;
}

void connect_socket(int fd, uint16_t port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    // The close below may change errno, so the cause is kept for the message.
    int err = errno;
    ::close(fd);
    throw std::runtime_error(std::string("raw client: cannot connect: ") + std::strerror(err));
  }
}

int connect_loopback(uint16_t port) {
  int fd = open_client_socket();
  connect_socket(fd, port);
  return fd;
}

// Reads into out until the peer closes, `until` holds, or wait_ms pass without data.
void read_into(int fd, std::string& out, int wait_ms, const std::function<bool()>& until) {
  char buf[16384];
  // A timeout, a receive error and a closed peer all end the loop the same way; the caller sees
  // only the bytes gathered so far.
  while (!until()) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, wait_ms);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    out.append(buf, static_cast<size_t>(n));
  }
}

}  // namespace

std::string raw_exchange(uint16_t port, const std::string& request, int wait_ms) {
  RawClient c(port);
  c.send(request);
  return c.read_to_close(wait_ms);
}

RawClient::RawClient(uint16_t port) : fd_(connect_loopback(port)) {}
RawClient::RawClient(Unconnected) : fd_(open_client_socket()) {}
void RawClient::connect(uint16_t port) { connect_socket(fd_, port); }
RawClient::~RawClient() { close(); }

void RawClient::send(const std::string& bytes) { send_text(fd_, bytes); }

std::string RawClient::read_at_least(size_t n, int wait_ms) {
  // Counts earlier reads too: with 10 bytes held and n = 15, 5 more are enough. The result may be
  // longer than n.
  read_into(fd_, got_, wait_ms, [&] { return got_.size() >= n; });
  return got_;
}

std::string RawClient::read_to_close(int wait_ms) {
  read_into(fd_, got_, wait_ms, [] { return false; });
  return got_;
}

void RawClient::close() {
  if (fd_ >= 0) ::close(fd_);
  // Marks the socket as gone, so the destructor doesn't close the number again after an explicit
  // close.
  fd_ = -1;
}

}  // namespace orvanta::test
