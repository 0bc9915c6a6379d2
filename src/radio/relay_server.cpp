/*
 * Runs the local HTTP relay from listening socket to teardown. One thread accepts connections and
 * gives each its own thread, which reads the request head, checks the token, looks the key up,
 * resolves a playlist if needed and then relays the station. The registry is shared between the
 * callers that add stations and the connection threads, under its own mutex. The set of open
 * descriptors lets the destructor end connections it does not serve itself, so a descriptor must
 * be in that set for as long as it is open.
 */
#include "radio/relay_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

#include "lib/app_error.hpp"
#include "lib/text.hpp"
#include "lib/unique_fd.hpp"
#include "radio/http_agent.hpp"
#include "radio/playlist.hpp"
#include "radio/relay_request.hpp"
#include "radio/relay_station.hpp"
#include "radio/socket_io.hpp"

namespace orvanta::radio {

namespace {

constexpr int kHeadWaitMs = 10'000;
constexpr size_t kHeadLimit = 16384;
constexpr size_t kPlaylistLimit = 65536;

// The request head, or none when the connection must close unanswered.
std::optional<std::string> read_head(int fd) {
  std::string head;
  char buf[1024];
  while (true) {
    // Checked before each read, so a head may grow to 16384 + 1024 = 17408 bytes before it is
    // given up.
    if (head.size() > kHeadLimit) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    int ready = ::poll(&p, 1, kHeadWaitMs);
    if (ready < 0 && errno == EINTR) continue;
    // Zero means the wait ran out; below, a recv of zero means the peer closed. Neither gets an
    // answer.
    if (ready <= 0) return std::nullopt;
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    head.append(buf, static_cast<size_t>(n));
    if (head_complete(head)) return head;
  }
}

// Serves the connection; the caller closes it.
void handle_stream_connection(int fd, const std::string& token, const StreamRegistry& streams, const TitleSink& titles,
                              const std::stop_token& stop) {
  auto head = read_head(fd);
  if (!head) return;
  auto req = parse_relay_request(*head, token);
  if (!req) return;
  // The token is tested before the key, so a request without it gets 403 whether or not the key
  // exists.
  if (!req->token_ok) return send_plain_response(fd, req->head, "403 Forbidden", "forbidden");
  auto url = streams.find(req->key);
  if (!url) return send_plain_response(fd, req->head, "404 Not Found", "unknown stream");

  auto client = http_agent(std::nullopt);
  std::string stream_url = *url;
  switch (link_kind(*url)) {
    case LinkKind::Hls: return send_plain_response(fd, req->head, "502 Bad Gateway", "HLS streams aren't supported");
    case LinkKind::Playlist: {
      auto body = client->get_body(
          *url, kPlaylistLimit, [fd] { return page_connected(fd); }, stop);
      if (body.ok && !text::is_valid_utf8(body.text)) {
        // Turned into a failed fetch, so the check below answers both cases with the same 502.
        body.ok = false;
        body.error = "the playlist is not valid UTF-8";
      }
      if (!body.ok) return send_plain_response(fd, req->head, "502 Bad Gateway", body.error);
      auto found = playlist_stream(body.text);
      if (!found) return send_plain_response(fd, req->head, "502 Bad Gateway", "No stream found in the playlist");
      // The entry is not classified again: a playlist that names another playlist is fetched as if
      // it were audio.
      stream_url = *found;
      break;
    }
    case LinkKind::Stream: break;
  }
  relay_station(fd, stream_url, *client, req->key, titles, req->head, stop);
}

bool out_of_descriptors(int err) { return err == EMFILE || err == ENFILE || err == ENOBUFS || err == ENOMEM; }

}  // namespace

void StreamRelay::accept_loop(std::stop_token stop) {
  while (!stop.stop_requested()) {
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    // Owns the descriptor until release(), so the early continue below closes it. SOCK_CLOEXEC
    // keeps it out of programs the process starts.
    UniqueFd conn(::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC));
    if (!conn) {
      // The destructor requests the stop before it shuts the listener down, so the failed accept
      // it causes ends the loop here.
      if (stop.stop_requested()) break;
      if (errno == EINTR) continue;
      // Out of descriptors: the pending connection stays queued, so an immediate
      // retry would spin; wait for connection threads to give some back.
      if (out_of_descriptors(errno)) {
        ++refused_accepts_;
        std::this_thread::sleep_for(kOutOfDescriptorsPause);
      }
      continue;
    }
    if (peer.ss_family != AF_INET && peer.ss_family != AF_INET6) continue;
    const int fd = conn.get();
    // Audio goes out as it arrives: a small write never waits for the page's
    // acknowledgement of the one before.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // From here serve() owns the descriptor and has to close it on every path.
    serve(conn.release());
  }
}

void StreamRelay::serve(int fd) {
  {
    // Registered before the thread starts, so a relay being dropped can already find and shut down
    // this connection.
    std::lock_guard lk(open_m_);
    open_.insert(fd);
  }
  // The descriptor is forgotten before it is closed, so that dropping the relay
  // never shuts a reused one.
  auto forget_and_close = [this, fd] {
    {
      std::lock_guard lk(open_m_);
      open_.erase(fd);
    }
    ::close(fd);
  };
  bool started = false;
  try {
    started = threads_.start([this, fd, forget_and_close](std::stop_token stop) {
      // An exception leaving a thread's function would end the process, and would also skip the
      // cleanup after this block.
      try {
        handle_stream_connection(fd, token_, streams_, titles_, stop);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "radio: %s\n", e.what());
      } catch (...) {
      }
      forget_and_close();
    });
  } catch (...) {
  }
  // Exactly one side closes the descriptor: the thread when it was started, this line when it was
  // not.
  if (!started) forget_and_close();  // no thread could be started for it, or the relay is being dropped
}

void StreamRegistry::put(const std::string& key, const std::string& url) {
  std::lock_guard lock(m_);
  streams_[key] = url;
}

std::optional<std::string> StreamRegistry::find(const std::string& key) const {
  std::lock_guard lock(m_);
  auto it = streams_.find(key);
  if (it == streams_.end()) return std::nullopt;
  // Returned as a copy, because another thread may replace the entry once the lock is released.
  return it->second;
}

// For HEAD the Content-Length is still that of the body left out, such as 9 for "forbidden". The
// descriptor stays open here; the connection's thread closes it after the handler returns.
void send_plain_response(int fd, bool head, const std::string& status, const std::string& body) {
  std::string out = "HTTP/1.1 " + status +
                    "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\nAccess-Control-Allow-Origin: *\r\nConnection: close\r\n\r\n";
  if (!head) out += body;
  send_all(fd, out.data(), out.size());
}

std::shared_ptr<StreamRelay> StreamRelay::start(TitleSink sink) {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener) throw AppError::io(errno);
  const int fd = listener.get();
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below writes the chosen one into addr,
  // where the constructor call reads it.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  // The calls stop at the first failure, so errno belongs to the one that failed.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 128) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw AppError::io(errno);
  std::shared_ptr<StreamRelay> relay(
      new StreamRelay(std::move(listener), ntohs(addr.sin_port), make_relay_token(), std::move(sink)));
  try {
    // A raw pointer on purpose: a shared_ptr held by the relay's own thread would keep the relay
    // alive forever. It stays valid because the destructor joins the thread.
    relay->threads_.start([r = relay.get()](std::stop_token stop) {
      try {
        r->accept_loop(stop);
      } catch (...) {
        std::fprintf(stderr, "radio: the relay stopped accepting connections\n");
      }
    });
  } catch (const std::system_error& e) {
    throw AppError::io(e.code());  // the listener is closed as the relay goes
  }
  return relay;
}

// The order matters: request the stop, wake the blocked calls, join, and only then close the
// listener, so that its number cannot be reused while the accept thread may still use it.
StreamRelay::~StreamRelay() {
  threads_.request_stop();
  // Shutting the listener down wakes the blocked accept; shutting a connection
  // down ends its reads and writes, and its relaying sees the page gone.
  ::shutdown(listener_.get(), SHUT_RDWR);
  {
    // Released before the join, since each connection thread takes this mutex to remove its
    // descriptor and would otherwise never finish.
    std::lock_guard lk(open_m_);
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  threads_.join();
  listener_.reset();
}

std::string StreamRelay::add(const std::string& key, const std::string& url) {
  // A connection already being served keeps the URL it looked up; a replacement counts from the
  // next request.
  streams_.put(key, url);
  return relay_url(port_, key, token_);
}

}  // namespace orvanta::radio
