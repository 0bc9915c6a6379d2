#pragma once
// What the bridge's connection and its routes share: the socket of one connection
// and the answering side of a request. Boost.Beast's HTTP types; included only by
// the bridge's own files.
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/http.hpp>
#include <cstdint>
#include <string_view>

#include "shell/deadline_stream.hpp"

namespace orvanta::shell {

namespace bridge {
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
}  // namespace bridge

using Request = bridge::http::request<bridge::http::string_body>;

// The socket of one connection with the I/O context it belongs to (the context
// outlives the socket: members are destroyed in reverse order).
struct Link {
  bridge::asio::io_context ioc{1};
  bridge::tcp::socket socket{ioc};
  // Since when (steady-clock ticks) an answer has waited for the peer to take
  // bytes; 0 while no write waits.
  std::atomic<int64_t> write_waiting_since{0};
};

// What a route needs of the connection it answers on.
class Exchange {
 public:
  virtual ~Exchange() = default;
  // Writes through it wait for the peer a limited time.
  virtual DeadlineStream& stream() = 0;
  virtual unsigned version() const = 0;
  virtual bool keep_alive() const = 0;
  virtual bool reply(bridge::http::status status, std::string_view text, bool body_unread) = 0;
  virtual bool send(bridge::http::response<bridge::http::string_body>& res, bool body_unread) = 0;
};

}  // namespace orvanta::shell
