#include "shell/event_session.hpp"

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

#include "shell/event_hub.hpp"
#include "shell/url_text.hpp"

namespace orvanta::shell {

using namespace bridge;
namespace websocket = beast::websocket;

namespace {

constexpr size_t kMaxQueuedFrames = 8192;        // a page that stops reading events is dropped
constexpr uint64_t kMaxClientMessage = 1 << 20;  // the page sends nothing we read on /events

// One /events connection: frames from the event hub are queued and written in
// order; what the page sends is read and dropped. Runs on its connection's thread.
class EventSession : public std::enable_shared_from_this<EventSession> {
 public:
  explicit EventSession(tcp::socket&& socket) : ws_(std::move(socket)) { ws_.read_message_max(kMaxClientMessage); }

  websocket::stream<tcp::socket>& stream() { return ws_; }

  // Called by the event hub from any thread.
  void enqueue(const std::string& frame) {
    std::weak_ptr<EventSession> weak = weak_from_this();
    if (pending_.fetch_add(1) >= kMaxQueuedFrames) {
      asio::post(ws_.get_executor(), [weak] {
        if (auto self = weak.lock()) self->close();
      });
      return;
    }
    asio::post(ws_.get_executor(), [weak, f = std::make_shared<const std::string>(frame)] {
      if (auto self = weak.lock()) {
        self->queue_.push_back(f);
        self->write_next();
      }
    });
  }

  void start_reading() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) {
        self->close();
        return;
      }
      self->in_.consume(self->in_.size());
      self->start_reading();
    });
  }

 private:
  void write_next() {
    if (writing_ || closed_ || queue_.empty()) return;
    writing_ = true;
    ws_.text(true);
    ws_.async_write(asio::buffer(*queue_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
      self->writing_ = false;
      self->queue_.pop_front();
      self->pending_.fetch_sub(1);
      if (ec) {
        self->close();
        return;
      }
      self->write_next();
    });
  }

  // Shuts the socket down so every pending operation ends; the descriptor itself
  // is closed when the connection's thread finishes.
  void close() {
    if (closed_) return;
    closed_ = true;
    beast::error_code ec;
    beast::get_lowest_layer(ws_).shutdown(tcp::socket::shutdown_both, ec);
  }

  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer in_;
  std::deque<std::shared_ptr<const std::string>> queue_;
  std::atomic<size_t> pending_{0};
  bool writing_ = false;
  bool closed_ = false;
};

}  // namespace

void serve_events(Link& link, EventHub& hub, const Request& req, std::string_view query, std::shared_ptr<void>& hold) {
  std::string label = query_param(query, "window").value_or("main");
  if (label.empty()) label = "main";
  auto session = std::make_shared<EventSession>(std::move(link.socket));
  hold = session;
  // Subscribed before the handshake answers, so no event sent after the
  // client sees the upgrade is missed; frames wait until the loop runs.
  int64_t sub = hub.subscribe(label, [session](const std::string& frame) { session->enqueue(frame); });
  try {
    beast::error_code ec;
    session->stream().accept(req, ec);
    if (!ec) {
      session->start_reading();
      link.ioc.run();
    }
  } catch (...) {
    hub.unsubscribe(sub);
    throw;
  }
  hub.unsubscribe(sub);
}

}  // namespace orvanta::shell
