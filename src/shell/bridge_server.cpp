#include "shell/bridge_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <future>
#include <iostream>
#include <thread>
#include <unordered_map>

#include "lib/app_error.hpp"
#include "lib/file_scope.hpp"
#include "lib/jobs.hpp"
#include "lib/json_input.hpp"
#include "lib/page_calls.hpp"
#include "shell/asset_lookup.hpp"
#include "shell/body_turns.hpp"
#include "shell/bridge_access.hpp"
#include "shell/bridge_link.hpp"
#include "shell/byte_range.hpp"
#include "shell/deadline_stream.hpp"
#include "shell/event_hub.hpp"
#include "shell/event_session.hpp"
#include "shell/file_route.hpp"
#include "shell/port_memory.hpp"
#include "shell/url_text.hpp"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
namespace fs = std::filesystem;

namespace orvanta::shell {

namespace {

constexpr uint32_t kHeaderLimit = 64 * 1024;              // /asset targets hold whole encoded paths
constexpr auto kBodyReadWait = std::chrono::seconds(30);  // a body that stops arriving this long is dropped
constexpr uint64_t kLargeBody = 4u << 20;                 // bodies above this are read in turns
constexpr size_t kLargeBodyTurns = 2;                     // large bodies read at once
// At the connection cap, an answer that has waited this long for its peer to
// read makes room: its connection closes.
constexpr auto kStalledWriteGrace = std::chrono::seconds(1);

using Parser = http::request_parser<http::string_body>;

// Waits until the socket has something to read; false after `wait`.
// (Blocking Asio reads ignore SO_RCVTIMEO, hence poll on the native handle.)
bool wait_readable(int fd, std::chrono::milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  for (;;) {
    int r = ::poll(&p, 1, static_cast<int>(wait.count()));
    if (r < 0 && errno == EINTR) continue;
    return r > 0;
  }
}

// The open-connection cap by the descriptor limit: each connection holds its
// socket and its I/O context's three, and some are kept for files and the library.
size_t connection_cap(size_t chosen) {
  if (chosen) return chosen;
  rlimit r{};
  size_t fds =
      ::getrlimit(RLIMIT_NOFILE, &r) == 0 && r.rlim_cur != RLIM_INFINITY ? static_cast<size_t>(r.rlim_cur) : 4096;
  size_t spare = fds > 128 ? (fds - 128) / 5 : 0;
  return std::clamp<size_t>(spare, 16, 512);
}

// What every connection reads of the server.
struct Core {
  Core(PageCalls& page_calls, EventHub& event_hub, FileScope& file_scope)
      : calls(page_calls), hub(event_hub), scope(file_scope), key(make_bridge_key()) {}
  PageCalls& calls;
  EventHub& hub;
  FileScope& scope;
  const std::string key;
  uint16_t port = 0;
  std::atomic<bool> stopping{false};
  std::chrono::milliseconds first_request_timeout{15'000};
  std::chrono::milliseconds head_timeout{5'000};
  std::chrono::milliseconds idle_timeout{60'000};
  std::chrono::milliseconds write_timeout{60'000};
  std::chrono::milliseconds large_body_timeout{60'000};
  // Large bodies are read a few at a time, so they never hold many copies.
  BodyTurns large_bodies{kLargeBodyTurns};
  // Connections closed because their peer did not read their answers.
  std::atomic<size_t> closed_not_reading{0};
};

}  // namespace

struct BridgeServer::Impl : Core {
  Impl(PageCalls& page_calls, EventHub& event_hub, FileScope& file_scope, BridgeOptions bridge_options)
      : Core(page_calls, event_hub, file_scope), options(std::move(bridge_options)) {
    first_request_timeout = options.first_request_timeout;
    head_timeout = options.head_timeout;
    idle_timeout = options.idle_timeout;
    write_timeout = options.write_timeout;
    large_body_timeout = options.large_body_timeout;
  }

  BridgeOptions options;
  asio::io_context accept_ioc{1};
  std::optional<tcp::acceptor> acceptor;
  std::thread accept_thread;
  bool running = false;

  // Open connections: their native handles, so stop() can end them, and their
  // links, to see whose answer waits for its peer.
  struct Open {
    int fd = -1;
    const Link* link = nullptr;
    bool closing = false;  // shut down to make room at the cap
  };
  mutable std::mutex conn_m;
  std::condition_variable conn_cv;
  std::unordered_map<uint64_t, Open> open_conns;
  uint64_t next_conn = 1;
  size_t active = 0;
  size_t closing = 0;
  size_t cap = 0;
  // The connections' threads; a finished one is joined when the next starts.
  Jobs connections;

  bool try_listen(uint16_t p, beast::error_code& ec);
  void accept_loop();
  bool close_stalled_writer();
  void spawn(std::unique_ptr<Link> link);
};

namespace {

// One HTTP connection, served request after request on its own thread.
class Connection : public Exchange {
 public:
  // `hold` keeps an upgraded connection's session (and with it the socket) alive
  // until the server has forgotten the connection.
  Connection(Core& server, Link& link, std::shared_ptr<void>& hold)
      : s_(server), link_(link), hold_(hold), in_(link.socket, &link.write_waiting_since) {
    in_.each_write_within(s_.write_timeout);
  }
  ~Connection() {
    if (in_.write_timed_out()) ++s_.closed_not_reading;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void run() {
    // A new connection must start its first request soon; between requests a
    // keep-alive connection may idle longer.
    bool first = true;
    while (!s_.stopping) {
      if (buffer_.size() == 0 &&
          !wait_readable(link_.socket.native_handle(), first ? s_.first_request_timeout : s_.idle_timeout))
        return;
      first = false;
      Parser parser;
      parser.header_limit(kHeaderLimit);
      parser.body_limit(kBridgeBodyLimit);
      beast::error_code ec;
      in_.read_by(DeadlineStream::Clock::now() + s_.head_timeout);
      http::read_header(in_, buffer_, parser, ec);
      if (ec) {
        if (ec == http::error::header_limit)
          reply_plain(11, false, http::status::request_header_fields_too_large, "");
        else if (ec == http::error::body_limit)  // its declared length: refused before a byte of it is read
          reply_plain(11, false, http::status::payload_too_large, "request body too large");
        else if (ec != http::error::end_of_stream && ec != asio::error::eof && ec != asio::error::connection_reset &&
                 ec != asio::error::timed_out)
          reply_plain(11, false, http::status::bad_request, "");
        return;
      }
      if (!handle(parser)) return;
    }
  }

 private:
  // Serves one request; false when the connection is to be closed.
  bool handle(Parser& parser) {
    Request& req = parser.get();
    version_ = req.version();
    // A body nobody reads would be taken for the next request: such a connection closes.
    keep_alive_ = req.keep_alive();
    bool body_unread = !parser.is_done();

    // Host and Origin first, before anything is read or run.
    if (!addressed_to_us(req)) return reply(http::status::forbidden, "forbidden", body_unread);

    auto [raw_path, query] = split_target(std::string_view(req.target().data(), req.target().size()));
    Route route = route_of(raw_path);
    if (route != Route::Page && route != Route::Launch && !has_key(req))
      return reply(http::status::unauthorized, "the bridge key is missing or wrong", body_unread);

    switch (route) {
      case Route::Launch:
        if (req.method() != http::verb::get && req.method() != http::verb::head) return not_allowed(body_unread);
        return launch(query, body_unread);
      case Route::Invoke:
        if (req.method() != http::verb::post) return not_allowed(body_unread);
        return invoke(parser, raw_path.substr(std::string_view("/invoke/").size()));
      case Route::Events:
        if (req.method() != http::verb::get || !websocket::is_upgrade(req))
          return reply(http::status::upgrade_required, "expected a WebSocket upgrade", body_unread);
        events(req, query);
        return false;
      case Route::Asset:
        if (req.method() != http::verb::get && req.method() != http::verb::head) return not_allowed(body_unread);
        return serve_file(*this, s_.scope, req, raw_path.substr(std::string_view("/asset/").size()), body_unread);
      case Route::Page:
        if (req.method() != http::verb::get && req.method() != http::verb::head) return not_allowed(body_unread);
        return serve_page(req, raw_path, body_unread);
    }
    return false;
  }

  bool addressed_to_us(const Request& req) const {
    if (req.count(http::field::host) != 1 || req.count(http::field::origin) > 1) return false;
    auto host = req[http::field::host];
    if (!host_allowed(std::string_view(host.data(), host.size()), s_.port)) return false;
    auto origin = req.find(http::field::origin);
    if (origin != req.end() &&
        !origin_allowed(std::string_view(origin->value().data(), origin->value().size()), s_.port))
      return false;
    return true;
  }

  bool has_key(const Request& req) const {
    std::string cookies;
    auto [first, last] = req.equal_range(http::field::cookie);
    for (auto it = first; it != last; ++it) {
      if (!cookies.empty()) cookies += "; ";
      cookies.append(it->value().data(), it->value().size());
    }
    auto auth = req[http::field::authorization];
    return carries_key(cookies, std::string_view(auth.data(), auth.size()), s_.key, s_.port);
  }

  bool launch(std::string_view query, bool body_unread) {
    auto given = query_param(query, "key");
    if (!given || !same_secret(*given, s_.key)) return reply(http::status::forbidden, "wrong key", body_unread);
    bool mini = query_param(query, "window") == std::optional<std::string>("mini");
    http::response<http::string_body> res{http::status::see_other, version_};
    res.set(http::field::location, mini ? "/index.html#mini" : "/index.html");
    res.set(http::field::set_cookie, key_cookie_name(s_.port) + "=" + s_.key + "; HttpOnly; SameSite=Strict; Path=/");
    res.set(http::field::cache_control, "no-store");
    return send(res, body_unread);
  }

  bool invoke(Parser& parser, std::string_view encoded_name) {
    Request& req = parser.get();
    BodyTurns::Held large;
    if (!parser.is_done()) {
      // Refused from its declared length, before a byte of it is read.
      auto declared = parser.content_length();
      if (declared && *declared > kBridgeBodyLimit)
        return reply(http::status::payload_too_large, "request body too large", true);
      // A large body waits for a turn a limited time, and holds it a limited time.
      auto read_by = DeadlineStream::Clock::time_point::max();
      if (!declared || *declared > kLargeBody) {
        auto now = DeadlineStream::Clock::now();
        if (!s_.large_bodies.take(now + 2 * s_.large_body_timeout, [this] { return s_.stopping.load(); }))
          return reply(http::status::service_unavailable, "too many large requests at once; try again", true);
        large = BodyTurns::Held(s_.large_bodies);
        read_by = DeadlineStream::Clock::now() + s_.large_body_timeout;
      }
      auto expect = req[http::field::expect];
      if (beast::iequals(expect, "100-continue")) {
        http::response<http::empty_body> cont{http::status::continue_, version_};
        beast::error_code ec;
        http::write(in_, cont, ec);
        if (ec) return false;
      }
      beast::error_code ec;
      in_.read_by(read_by);
      in_.each_read_within(std::chrono::duration_cast<std::chrono::milliseconds>(kBodyReadWait));
      http::read(in_, buffer_, parser, ec);
      if (ec == http::error::body_limit) return reply(http::status::payload_too_large, "request body too large", true);
      if (ec) return false;
    }

    InvokeRequest call;
    call.name = percent_decode(encoded_name);
    auto window = req["X-Orvanta-Window"];
    if (!window.empty()) call.window = std::string(window.data(), window.size());
    {
      std::string body = std::move(req.body());
      if (body.empty()) {
        call.args = Json::object();
      } else {
        call.args = read_outside_json(body);  // none: the raw-bytes case
      }
    }

    commands::Outcome out;
    try {
      auto promise = std::make_shared<std::promise<commands::Outcome>>();
      auto future = promise->get_future();
      s_.calls.invoke(std::move(call), [promise](commands::Outcome o) { promise->set_value(std::move(o)); });
      large.release();
      out = future.get();
    } catch (const std::exception& e) {
      out = {false, Json(std::string(e.what()))};
    } catch (...) {
      out = {false, Json("command failed")};
    }

    http::response<http::string_body> res{out.ok ? http::status::ok : http::status::bad_request, version_};
    res.set(http::field::content_type, "application/json");
    res.set(http::field::cache_control, "no-store");
    if (out.text) return send_kept(res, *out.text);
    res.body() = out.dump();
    return send(res, false);
  }

  void events(const Request& req, std::string_view query) { serve_events(link_, s_.hub, req, query, hold_); }

  bool serve_page(const Request& req, std::string_view raw_path, bool body_unread) {
    auto hit = resolve_page_path(percent_decode(raw_path));
    if (!hit) return reply(http::status::not_found, "not found", body_unread);
    auto accept = req[http::field::accept_encoding];
    bool br = accepts_brotli(std::string_view(accept.data(), accept.size()));
    // Sent from where the page's files are kept: no request decompresses or copies them.
    std::string_view body = br ? hit->compressed : std::string_view(plain_asset(*hit));

    http::response<http::string_body> res{http::status::ok, version_};
    res.set(http::field::content_type, hit->mime);
    res.set(http::field::vary, "Accept-Encoding");
    if (br) res.set(http::field::content_encoding, "br");
    if (req.method() == http::verb::head) return send_head(res, body.size(), body_unread);
    return send_bytes(res, body, body_unread);
  }

  bool not_allowed(bool body_unread) {
    return reply(http::status::method_not_allowed, "method not allowed", body_unread);
  }

  DeadlineStream& stream() override { return in_; }
  unsigned version() const override { return version_; }
  bool keep_alive() const override { return keep_alive_; }

  bool reply(http::status status, std::string_view text, bool body_unread) override {
    http::response<http::string_body> res{status, version_};
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = std::string(text);
    return send(res, body_unread);
  }

  // An answer written before the request was fully read closes the connection.
  void reply_plain(unsigned version, bool keep, http::status status, std::string_view text) {
    version_ = version;
    keep_alive_ = keep;
    reply(status, text, true);
  }

  bool send(http::response<http::string_body>& res, bool body_unread) override {
    bool keep = keep_alive_ && !body_unread;
    res.keep_alive(keep);
    res.prepare_payload();
    beast::error_code ec;
    http::write(in_, res, ec);
    return !ec && keep;
  }

  // An answer whose text was written ahead and is kept (the album grid's
  // megabytes): sent from where it is kept instead of copied into the response.
  bool send_kept(http::response<http::string_body>& res, const std::string& text) {
    return send_bytes(res, text, false);
  }

  bool send_bytes(http::response<http::string_body>& res, std::string_view bytes, bool body_unread) {
    beast::error_code ec;
    bool keep = write_head(res, bytes.size(), body_unread, ec);
    if (!ec) asio::write(in_, asio::buffer(bytes.data(), bytes.size()), ec);
    return !ec && keep;
  }

  bool send_head(http::response<http::string_body>& res, uint64_t length, bool body_unread) {
    beast::error_code ec;
    bool keep = write_head(res, length, body_unread, ec);
    return !ec && keep;
  }

  // The head of `res` with the body's length `length`; whether the connection
  // stays open after the body.
  bool write_head(http::response<http::string_body>& res, uint64_t length, bool body_unread, beast::error_code& ec) {
    http::response<http::empty_body> head{res.result(), version_};
    for (auto& f : res) head.set(f.name_string(), f.value());
    head.content_length(length);
    bool keep = keep_alive_ && !body_unread;
    head.keep_alive(keep);
    http::response_serializer<http::empty_body> sr{head};
    http::write_header(in_, sr, ec);
    return keep;
  }

  Core& s_;
  Link& link_;
  std::shared_ptr<void>& hold_;
  DeadlineStream in_;
  beast::flat_buffer buffer_;
  unsigned version_ = 11;
  bool keep_alive_ = true;
};

}  // namespace

bool BridgeServer::Impl::try_listen(uint16_t p, beast::error_code& ec) {
  acceptor.emplace(accept_ioc);
  tcp::endpoint ep(asio::ip::make_address_v4("127.0.0.1"), p);
  acceptor->open(ep.protocol(), ec);
  if (!ec) acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor->bind(ep, ec);
  // A burst of connections waits in the queue rather than meeting resets: the
  // largest backlog the system allows (it caps this at net.core.somaxconn), not
  // SOMAXCONN of the headers, which older C libraries give as 128.
  if (!ec) acceptor->listen(65535, ec);
  if (ec) {
    beast::error_code ignored;
    acceptor->close(ignored);
    acceptor.reset();
    return false;
  }
  port = acceptor->local_endpoint().port();
  return true;
}

void BridgeServer::Impl::accept_loop() {
  while (!stopping) {
    {
      // At the cap, new connections wait in the listen queue until one closes; a
      // connection that does not read its answers is closed to make room.
      std::unique_lock lk(conn_m);
      while (active >= cap && !stopping) {
        if (closing == 0) close_stalled_writer();
        conn_cv.wait_for(lk, std::chrono::milliseconds(100));
      }
    }
    if (stopping) break;
    try {
      auto link = std::make_unique<Link>();
      beast::error_code ec;
      acceptor->accept(link->socket, ec);
      if (stopping) break;
      if (ec) throw beast::system_error(ec);
      link->socket.set_option(tcp::no_delay(true), ec);
      spawn(std::move(link));
    } catch (const std::exception&) {
      // Out of descriptors and the like: give the system a moment, then go on.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
}

// With conn_m held: shuts down the connection whose answer has waited longest
// for its peer, when one has waited past the grace; true when one was.
bool BridgeServer::Impl::close_stalled_writer() {
  const int64_t latest = (std::chrono::steady_clock::now() - kStalledWriteGrace).time_since_epoch().count();
  Open* oldest = nullptr;
  int64_t oldest_since = 0;
  for (auto& [id, c] : open_conns) {
    int64_t since = c.link ? c.link->write_waiting_since.load() : 0;
    if (c.closing || since == 0 || since > latest) continue;
    if (!oldest || since < oldest_since) {
      oldest = &c;
      oldest_since = since;
    }
  }
  if (!oldest) return false;
  // The blocked write wakes and fails; the connection's thread then ends and
  // forgets it. Its descriptor stays open until then, so this never shuts a reused one.
  ::shutdown(oldest->fd, SHUT_RDWR);
  oldest->closing = true;
  ++closing;
  return true;
}

void BridgeServer::Impl::spawn(std::unique_ptr<Link> link) {
  uint64_t id;
  {
    std::lock_guard lk(conn_m);
    id = next_conn++;
    open_conns[id] = Open{link->socket.native_handle(), link.get(), false};
    ++active;
  }
  auto finish = [this, id] {
    std::lock_guard lk(conn_m);
    auto it = open_conns.find(id);
    if (it != open_conns.end()) {
      if (it->second.closing) {
        --closing;
        ++closed_not_reading;
      }
      open_conns.erase(it);
    }
    --active;
    conn_cv.notify_all();
  };
  try {
    // Jobs take a copyable body: the link travels in a shared pointer.
    std::shared_ptr<Link> owned(std::move(link));
    connections.start([this, owned = std::move(owned), finish](std::stop_token) mutable {
      std::shared_ptr<void> hold;
      try {
        Connection(*this, *owned, hold).run();
      } catch (const std::exception& e) {
        std::cerr << "shell: bridge connection failed: " << e.what() << "\n";
      } catch (...) {
        std::cerr << "shell: bridge connection failed\n";
      }
      try {
        // The descriptor is forgotten before it is closed, so stop() never shuts a reused one.
        finish();
        hold.reset();
        owned.reset();
      } catch (...) {
      }
    });
  } catch (...) {
    finish();  // no thread: the link closes here
  }
}

BridgeServer::BridgeServer(PageCalls& calls, EventHub& hub, FileScope& scope, BridgeOptions options)
    : impl_(std::make_unique<Impl>(calls, hub, scope, std::move(options))) {}

BridgeServer::~BridgeServer() { stop(); }

void BridgeServer::start() {
  Impl& s = *impl_;
  if (s.running) return;
  beast::error_code ec;
  if (s.options.port) {
    if (!s.try_listen(*s.options.port, ec))
      throw AppError::io_text("cannot listen on 127.0.0.1:" + std::to_string(*s.options.port) + ": " + ec.message());
  } else {
    auto remembered = read_remembered_port(s.options.port_file);
    if (!(remembered && s.try_listen(*remembered, ec)) && !s.try_listen(0, ec))
      throw AppError::io_text("cannot listen on 127.0.0.1: " + ec.message());
  }
  remember_port(s.options.port_file, s.port);
  s.cap = connection_cap(s.options.max_connections);
  s.stopping = false;
  s.running = true;
  s.accept_thread = std::thread([&s] {
    try {
      s.accept_loop();
    } catch (...) {
      std::cerr << "shell: the bridge stopped accepting connections\n";
    }
  });
}

void BridgeServer::stop() {
  Impl& s = *impl_;
  if (!s.running) return;
  s.stopping = true;
  s.large_bodies.wake_all();
  // Shutting the listening socket down wakes the blocked accept.
  ::shutdown(s.acceptor->native_handle(), SHUT_RDWR);
  if (s.accept_thread.joinable()) s.accept_thread.join();
  beast::error_code ec;
  s.acceptor->close(ec);
  std::unique_lock lk(s.conn_m);
  for (auto& [id, c] : s.open_conns) ::shutdown(c.fd, SHUT_RDWR);
  s.conn_cv.wait(lk, [&] { return s.active == 0; });
  lk.unlock();
  s.connections.join();
  s.running = false;
}

uint16_t BridgeServer::port() const { return impl_->port; }

size_t BridgeServer::open_connections() const {
  std::lock_guard lk(impl_->conn_m);
  return impl_->active;
}

size_t BridgeServer::connection_limit() const {
  std::lock_guard lk(impl_->conn_m);
  return impl_->cap;
}

BridgeServer::Load BridgeServer::load() const {
  std::lock_guard lk(impl_->conn_m);
  Load l;
  l.open = impl_->active;
  l.closed_not_reading = impl_->closed_not_reading.load();
  for (const auto& [id, c] : impl_->open_conns)
    if (c.link && c.link->write_waiting_since.load() != 0) ++l.waiting_to_write;
  return l;
}

const std::string& BridgeServer::key() const { return impl_->key; }

std::string BridgeServer::launch_url(bool mini) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + "/launch?key=" + impl_->key + (mini ? "&window=mini" : "");
}

}  // namespace orvanta::shell
