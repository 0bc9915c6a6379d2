#include "shell/bridge_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cctype>
#include <optional>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace orvanta::test {

namespace {

tcp::socket connect_to(asio::io_context& ioc, uint16_t port) {
  tcp::socket s(ioc);
  s.connect(tcp::endpoint(asio::ip::make_address_v4("127.0.0.1"), port));
  return s;
}

// Entries apply in order, so a later duplicate replaces an earlier one, and an empty "Host"
// removes even the default set here.
template <class Message>
void apply_headers(Message& m, uint16_t port, const Headers& headers) {
  m.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  for (auto& [name, value] : headers) {
    if (value.empty()) {
      m.erase(name);
    } else {
      m.set(name, value);
    }
  }
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

struct HttpClient::Impl {
  asio::io_context ioc;
  uint16_t port;
  tcp::socket socket;
  // Keeps bytes read past one reply for the next send() on this connection.
  beast::flat_buffer buffer;
  explicit Impl(uint16_t p) : port(p), socket(connect_to(ioc, p)) {}
};

HttpClient::HttpClient(uint16_t port) : impl_(std::make_unique<Impl>(port)) {}
HttpClient::~HttpClient() = default;

Reply HttpClient::send(const std::string& method, const std::string& target, const Headers& headers,
                       const std::string& body) {
  http::request<http::string_body> req{http::string_to_verb(method), target, 11};
  apply_headers(req, impl_->port, headers);
  req.body() = body;
  req.prepare_payload();
  // An empty body goes out with Content-Length: 0 for POST and with no such field for other
  // methods, even if the caller passed one.
  if (body.empty() && method != "POST") req.erase(http::field::content_length);
  http::write(impl_->socket, req);

  // Interim answers (100 Continue) come before the real one.
  std::optional<http::response_parser<http::string_body>> parser;
  do {
    // A parser handles a single message, so each round needs a fresh one.
    parser.emplace();
    parser->body_limit(1ull << 32);
    // A HEAD answer may announce a length but has no body; without this the read would wait for
    // it.
    parser->skip(method == "HEAD");
    http::read(impl_->socket, impl_->buffer, *parser);
  } while (parser->get().result_int() / 100 == 1);
  auto& res = parser->get();
  Reply r;
  r.status = static_cast<int>(res.result_int());
  // When a field repeats, its last value wins.
  for (auto& f : res) r.headers[lower(std::string(f.name_string()))] = std::string(f.value());
  r.body = res.body();
  return r;
}

// Blocks until a byte, a close or an error comes. An arriving byte is consumed and gives false.
bool HttpClient::closed_by_server() {
  char c;
  beast::error_code ec;
  impl_->socket.read_some(asio::buffer(&c, 1), ec);
  return ec == asio::error::eof || ec == asio::error::connection_reset;
}

Reply http(uint16_t port, const std::string& method, const std::string& target, const Headers& headers,
           const std::string& body) {
  return HttpClient(port).send(method, target, headers, body);
}

struct WsClient::Impl {
  asio::io_context ioc;
  websocket::stream<tcp::socket> ws{ioc};
  bool open = false;
};

WsClient::WsClient(uint16_t port, const std::string& target, const Headers& headers, int* status)
    : impl_(std::make_unique<Impl>()) {
  beast::get_lowest_layer(impl_->ws) = connect_to(impl_->ioc, port);
  // Runs inside handshake() after Beast has set its own fields, so the caller's headers can
  // override them.
  impl_->ws.set_option(websocket::stream_base::decorator(
      [port, headers](websocket::request_type& req) { apply_headers(req, port, headers); }));
  websocket::response_type res;
  beast::error_code ec;
  impl_->ws.handshake(res, "127.0.0.1:" + std::to_string(port), target, ec);
  if (status) *status = static_cast<int>(res.result_int());
  impl_->open = !ec;
}

WsClient::~WsClient() {
  if (impl_->open) {
    // Takes the error here because a throwing destructor would end the process.
    beast::error_code ec;
    impl_->ws.close(websocket::close_code::normal, ec);
  }
}

bool WsClient::open() const { return impl_->open; }

std::string WsClient::read_text() {
  beast::flat_buffer b;
  impl_->ws.read(b);
  return beast::buffers_to_string(b.data());
}

std::string encode_component(const std::string& text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep both digit indexes within 0 to 15: '/' is 0x2F, so 2 and 15 give "%2F".
  for (unsigned char c : text) {
    if (std::isalnum(c) || std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

}  // namespace orvanta::test
