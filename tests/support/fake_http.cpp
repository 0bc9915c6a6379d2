/*
 * Answers HTTP on a loopback port, with one accepting thread and one worker per connection. A
 * worker reads the request head, records the request, and then either hands the socket to the
 * handler or reads the body and sends the reply that the callback built. The recorded requests and
 * the set of open sockets are shared between threads under one mutex. Shutdown runs in a fixed
 * order: stop flag, listener, accepting thread, open sockets, workers.
 */
#include "support/fake_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace orvanta::test {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

int listen_loopback(uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  // The port in addr is still zero here, so bind picks a free one and getsockname reads back
  // which.
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 256) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("fake server: cannot listen");
  port = ntohs(addr.sin_port);
  return fd;
}

// Appends what arrives until `enough` holds; false when the peer closed or 5 s
// passed without data.
bool read_until(int fd, std::string& data, const std::function<bool()>& enough) {
  char buf[16384];
  // The condition is tested before the first read, so bytes already in data can satisfy it without
  // touching the socket.
  while (!enough()) {
    pollfd p{fd, POLLIN, 0};
    int r = ::poll(&p, 1, 5000);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.append(buf, static_cast<size_t>(n));
  }
  return true;
}

SeenRequest parse_head(const std::string& head) {
  SeenRequest req;
  size_t line_end = std::min(head.find("\r\n"), head.size());
  std::string request_line = head.substr(0, line_end);
  // The first and last spaces delimit the target, so "GET /a b HTTP/1.1" gives "/a b". With fewer
  // than two spaces all three fields stay empty.
  size_t s1 = request_line.find(' '), s2 = request_line.rfind(' ');
  if (s1 != std::string::npos && s2 > s1) {
    req.method = request_line.substr(0, s1);
    req.target = request_line.substr(s1 + 1, s2 - s1 - 1);
    req.version = request_line.substr(s2 + 1);
  }
  for (size_t pos = line_end + 2; pos < head.size();) {
    // The last header line has no line break after it, so the end is clamped to the head's size
    // and the loop then stops.
    size_t e = std::min(head.find("\r\n", pos), head.size());
    std::string line = head.substr(pos, e - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos) {
      std::string value = line.substr(colon + 1);
      value.erase(0, std::min(value.find_first_not_of(' '), value.size()));
      req.headers.emplace_back(line.substr(0, colon), value);
    }
    pos = e + 2;
  }
  return req;
}

}  // namespace

bool send_text(int fd, const std::string& text) {
  size_t off = 0;
  while (off < text.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE could
    // end the test process.
    ssize_t n = ::send(fd, text.data() + off, text.size() - off, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    off += static_cast<size_t>(n);
  }
  return true;
}

// When a header is repeated, the first one sent wins.
std::string SeenRequest::header(const std::string& name) const {
  for (auto& [k, v] : headers)
    if (lower(k) == lower(name)) return v;
  return "";
}

bool SeenRequest::has(const std::string& name) const {
  for (auto& [k, v] : headers)
    if (lower(k) == lower(name)) return true;
  return false;
}

FakeHttp::FakeHttp(Handler handler) : handler_(std::move(handler)) {
  listener_ = listen_loopback(port_);
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakeHttp::FakeHttp(Replies replies) : replies_(std::move(replies)) {
  listener_ = listen_loopback(port_);
  acceptor_ = std::thread([this] { accept_loop(); });
}

FakeHttp::~FakeHttp() {
  // Set before the listener is shut down, so the failed accept sees the flag and the loop returns.
  stop_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  acceptor_.join();
  ::close(listener_);
  {
    // Released before the joins, because each worker needs this mutex to finish.
    std::lock_guard lock(m_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& t : workers_) t.join();
}

std::string FakeHttp::url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

std::vector<SeenRequest> FakeHttp::requests() const {
  std::lock_guard lock(m_);
  return requests_;
}

bool FakeHttp::wait_peer_close(int fd) const {
  while (!stop_) {
    pollfd p{fd, POLLRDHUP, 0};
    // The 20 ms timeout bounds how long a quiet connection takes to notice the stop flag.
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
      // An exception leaving a thread would terminate the process, so it is dropped here and the
      // socket still gets closed.
      try {
        serve(fd);
      } catch (...) {
      }
      // Erasing and closing under one lock keeps the destructor from shutting down a descriptor
      // number that has been reused.
      std::lock_guard hold(m_);
      open_.erase(fd);
      ::close(fd);
    });
  }
}

void FakeHttp::serve(int fd) {
  std::string data;
  size_t head_end = std::string::npos;
  bool whole = read_until(fd, data, [&] { return (head_end = data.find("\r\n\r\n")) != std::string::npos; });
  // If the head never completed, head_end is npos and whatever arrived is parsed and recorded.
  SeenRequest req = parse_head(data.substr(0, head_end));
  if (!whole || !replies_) {
    {
      std::lock_guard hold(m_);
      requests_.push_back(req);
    }
    if (handler_) handler_(*this, fd, req);
    return;
  }
  size_t length = req.has("content-length") ? std::stoul(req.header("content-length")) : 0;
  // With head_end 40 and a length of 5, this waits for 49 bytes. If the peer stops early, the body
  // is just what came.
  read_until(fd, data, [&] { return data.size() >= head_end + 4 + length; });
  req.body = data.substr(head_end + 4, length);
  {
    std::lock_guard hold(m_);
    requests_.push_back(req);
  }
  // Called without the lock, so the callback may itself ask for requests().
  CannedReply reply = replies_(req);
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
  if (!reply.raw.empty()) {
    send_text(fd, reply.raw);
    return;
  }
  send_text(fd, "HTTP/1.1 " + std::to_string(reply.status) + " Canned\r\nContent-Type: " + reply.content_type +
                    "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                    reply.body);
}

}  // namespace orvanta::test
