/*
 * Runs a small HTTP server on the loopback address. The constructor binds and listens before it
 * starts the accept thread, so a client can connect as soon as the object exists. Each accepted
 * connection gets a worker thread, which reads one request, records it, asks the handler for a
 * reply, sends that and closes the socket. The recorded requests are shared between workers and
 * the test, so the mutex guards them. The destructor ends the accept loop first and then waits for
 * the workers.
 */
#include "receiver/fake_http.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

namespace orvanta::test {

namespace {
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}
// send may take just part of the data, so the loop goes on from the offset reached. MSG_NOSIGNAL
// turns a client that has hung up into an error return instead of a SIGPIPE that would end the
// test program.
void send_all(int fd, const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return;
    off += static_cast<size_t>(n);
  }
}
}  // namespace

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

std::string rpc_answer(const std::string& result_json) { return R"({"id":1,"result":)" + result_json + "}"; }

FakeHttpServer::FakeHttpServer(Handler handler) : handler_(std::move(handler)) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
  addr.sin_port = 0;
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_fd_, 16) != 0)
    throw std::runtime_error("fake server: cannot listen");
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  accept_thread_ = std::thread([this] { serve(); });
}

FakeHttpServer::~FakeHttpServer() {
  stop_ = true;
  // The accept thread is the one that adds to workers_, so it must have ended before the vector is
  // walked without a lock.
  accept_thread_.join();
  ::close(listen_fd_);
  for (auto& w : workers_) w.join();
}

std::vector<SeenRequest> FakeHttpServer::requests() const {
  std::lock_guard lk(m_);
  return seen_;
}

void FakeHttpServer::serve() {
  while (!stop_) {
    pollfd p{listen_fd_, POLLIN, 0};
    // The 50 ms limit lets the loop look at stop_ again; a plain blocking accept would keep the
    // destructor waiting.
    if (::poll(&p, 1, 50) <= 0) continue;
    int fd = ::accept(listen_fd_, nullptr, nullptr);
    if (fd < 0) continue;
    workers_.emplace_back([this, fd] {
      // An exception leaving a thread function ends the whole program, for example stoul on a
      // Content-Length that is no number. Here it just closes the connection.
      try {
        answer(fd);
      } catch (...) {
      }
      ::close(fd);
    });
  }
}

void FakeHttpServer::answer(int fd) {
  std::string data;
  char buf[4096];
  size_t header_end = std::string::npos;
  auto read_more = [&] {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 5000) <= 0) return false;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    data.append(buf, static_cast<size_t>(n));
    return true;
  };
  while ((header_end = data.find("\r\n\r\n")) == std::string::npos)
    if (!read_more()) return;
  SeenRequest req;
  std::string head = data.substr(0, header_end);
  size_t line_end = head.find("\r\n");
  std::string request_line = head.substr(0, line_end);
  size_t s1 = request_line.find(' '), s2 = request_line.rfind(' ');
  req.method = request_line.substr(0, s1);
  req.target = request_line.substr(s1 + 1, s2 - s1 - 1);
  req.version = request_line.substr(s2 + 1);
  // A request without header lines has no line break left in head, so pos starts at the end and
  // the loop is skipped.
  size_t pos = line_end == std::string::npos ? head.size() : line_end + 2;
  while (pos < head.size()) {
    size_t e = head.find("\r\n", pos);
    if (e == std::string::npos) e = head.size();
    std::string line = head.substr(pos, e - pos);
    size_t colon = line.find(':');
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    req.headers.emplace_back(line.substr(0, colon), value);
    pos = e + 2;
  }
  size_t length = req.has("content-length") ? std::stoul(req.header("content-length")) : 0;
  // The 4 is the blank line's "\r\n\r\n". With header_end 50 and length 10 it reads until 64 bytes
  // are there; a body cut short is still recorded as far as it came.
  while (data.size() < header_end + 4 + length)
    if (!read_more()) break;
  req.body = data.substr(header_end + 4, length);
  {
    // Recorded before the handler and the delay, so a test can see a request whose reply is still
    // held back. The lock ends with this block, so a handler may itself call requests().
    std::lock_guard lk(m_);
    seen_.push_back(req);
  }
  CannedReply reply = handler_(req);
  if (reply.delay.count() > 0) std::this_thread::sleep_for(reply.delay);
  if (!reply.raw.empty()) {
    send_all(fd, reply.raw);
    return;
  }
  std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " Canned\r\nContent-Type: " + reply.content_type +
                    "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" +
                    reply.body;
  send_all(fd, out);
}

}  // namespace orvanta::test
