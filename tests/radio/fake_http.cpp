/*
 * Runs a small HTTP server on loopback whose answers come from a handler, and gives tests a plain
 * socket client to talk to such servers. One thread accepts connections and starts a worker for
 * each, which reads the request head, records it, runs the handler and closes the socket. The
 * mutex guards the recorded heads and the set of open sockets, which workers and the accepting
 * thread share. The destructor stops accepting first, then shuts the open sockets so that blocked
 * workers can finish and be joined.
 */
#include "radio/fake_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace orvanta::test {

bool send_text(int fd, const std::string& text) {
  size_t off = 0;
  while (off < text.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; a SIGPIPE would by default
    // end the whole test process. A short send only advances the offset, and the loop sends the
    // rest.
    ssize_t n = ::send(fd, text.data() + off, text.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

namespace {

int listen_loopback(uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The address was bound with port 0, so the kernel picks a free port and getsockname is what
  // reveals it.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 256) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("fake server: cannot listen");
  port = ntohs(addr.sin_port);
  return fd;
}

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
    // Saved first because close may overwrite errno before the message is built.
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
  // The condition is tested before the first poll, so data already in out can be enough. Each poll
  // starts wait_ms afresh: it limits the silence between pieces, not the total time.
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

FakeHttp::FakeHttp(Handler handler) : handler_(std::move(handler)) {
  // Listening starts before the thread does, so the port is known and clients can queue as soon as
  // the constructor returns.
  listener_ = listen_loopback(port_);
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakeHttp::~FakeHttp() {
  // Must be set before the shutdown, which wakes the blocked accept4: the loop then sees the flag
  // and ends. Once the acceptor is joined, no socket or worker can be added, so the sets walked
  // below are final.
  stop_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  {
    std::lock_guard lock(m_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : workers_) t.join();
}

std::string FakeHttp::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

std::vector<std::string> FakeHttp::requests() const {
  std::lock_guard lock(m_);
  return requests_;
}

bool FakeHttp::wait_peer_close(int fd) const {
  while (!stop_) {
    // Asks for the peer's hang-up only, so unread data doesn't end the wait. The 20 ms timeout
    // lets the loop notice a stopping server.
    pollfd p{fd, POLLRDHUP, 0};
    int r = ::poll(&p, 1, 20);
    if (r > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
      ++closed_by_peer_;
      return true;
    }
  }
  return false;
}

void FakeHttp::accept_loop() {
  while (!stop_) {
    int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (stop_) return;
      continue;
    }
    std::lock_guard lock(m_);
    open_.insert(fd);
    workers_.emplace_back([this, fd] {
      std::string head;
      read_into(fd, head, 5000, [&] { return head.find("\r\n\r\n") != std::string::npos; });
      {
        std::lock_guard hold(m_);
        requests_.push_back(head);
      }
      try {
        // An exception leaving a thread's function would terminate the process, so whatever the
        // handler throws ends here and the socket is still closed.
        handler_(*this, fd, head);
      } catch (...) {
      }
      // Erasing and closing under one lock keeps the destructor from shutting down a descriptor
      // number that has already been reused.
      std::lock_guard hold(m_);
      open_.erase(fd);
      ::close(fd);
    });
  }
}

std::string request_target(const std::string& head) {
  size_t a = head.find(' ');
  if (a == std::string::npos) return "";
  size_t b = head.find(' ', a + 1);
  // For "GET /a?b HTTP/1.1" the spaces are at 3 and 8, giving 4 characters from index 4: "/a?b".
  return head.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
}

std::string request_header(const std::string& head, const std::string& name) {
  auto lower = [](std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
  };
  // The leading line break and trailing colon make the whole name match, never the tail of a
  // longer one. Lowering works byte by byte, so positions found in h also fit head, from which the
  // value is cut with its case kept.
  std::string h = lower(head), want = "\r\n" + lower(name) + ":";
  size_t at = h.find(want);
  if (at == std::string::npos) return "";
  size_t start = at + want.size();
  size_t end = head.find("\r\n", start);
  std::string v = head.substr(start, end - start);
  while (!v.empty() && v.front() == ' ') v.erase(0, 1);
  return v;
}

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
  read_into(fd_, got_, wait_ms, [&] { return got_.size() >= n; });
  return got_;
}

std::string RawClient::read_to_close(int wait_ms) {
  read_into(fd_, got_, wait_ms, [] { return false; });
  return got_;
}

void RawClient::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace orvanta::test
