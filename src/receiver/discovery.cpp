/*
 * Searches in two phases: first the request is sent and distinct locations are gathered until the
 * window closes, then the descriptions are fetched and read one after another. The options carry
 * the target, the window, the fetch and the stop token through both. An answer that leads to no
 * receiver is skipped, while a failure to set up the socket or send the request ends the search
 * with an exception.
 */
#include "receiver/discovery.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>
#include <cstdlib>

#include "lib/app_error.hpp"
#include "receiver/description.hpp"

namespace orvanta::receiver {

namespace asio = boost::asio;
using udp = asio::ip::udp;

const char* const kSearchRequest =
    "M-SEARCH * HTTP/1.1\r\n"
    "HOST: 239.255.255.250:1900\r\n"
    "MAN: \"ssdp:discover\"\r\n"
    "MX: 2\r\n"
    "ST: urn:schemas-sony-com:service:ScalarWebAPI:1\r\n"
    "\r\n";

namespace {

constexpr size_t kDatagramMax = 4096;

void check(const boost::system::error_code& ec) {
  if (ec) throw AppError::io(std::error_code(ec.value(), std::system_category()));
}

// One datagram within the wait, or nullopt. Of a datagram longer than the buffer
// its first kDatagramMax bytes are read; the rest is discarded with it.
std::optional<std::string> receive_one(int fd, std::chrono::milliseconds wait) {
  pollfd p{fd, POLLIN, 0};
  // A time-out, a signal and a poll error all give nullopt, and the calling loop simply comes
  // round again.
  if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
  char buf[kDatagramMax];
  // poll can announce a datagram that the kernel then discards, for instance over a bad checksum.
  // MSG_DONTWAIT keeps recv from hanging in that case.
  ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0) return std::nullopt;
  return std::string(buf, static_cast<size_t>(n));
}

std::vector<std::string> collect_locations(const DiscoveryOptions& options) {
  asio::io_context io;
  boost::system::error_code ec;
  // make_address_v4 resolves no names, so a target such as "localhost" fails at the check below.
  udp::endpoint target(asio::ip::make_address_v4(options.target_host, ec), options.target_port);
  check(ec);
  udp::socket socket(io);
  socket.open(udp::v4(), ec);
  check(ec);
  // Port 0 lets the system choose a free port, and answers come back to that port.
  socket.bind(udp::endpoint(asio::ip::address_v4::any(), 0), ec);
  check(ec);
  socket.set_option(asio::ip::multicast::hops(2), ec);
  check(ec);

  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  // The tick bounds each wait for a datagram, so a stop request or the end of the window is
  // noticed at most about 250 ms late.
  const std::chrono::milliseconds resend(700), tick(250);
  std::vector<std::string> locations;
  int sent = 0;
  for (;;) {
    auto passed = std::chrono::duration_cast<std::chrono::milliseconds>(clock::now() - start);
    if (passed >= options.window || options.stop.stop_requested()) break;
    // UDP may lose a request, so three are sent, due at 0, 700 and 1400 ms. A due time that falls
    // inside a wait is served on the next pass.
    if (sent < 3 && passed >= resend * sent) {
      socket.send_to(asio::buffer(kSearchRequest, std::char_traits<char>::length(kSearchRequest)), target, 0, ec);
      check(ec);
      ++sent;
    }
    auto datagram = receive_one(socket.native_handle(), tick);
    if (!datagram) continue;
    auto location = location_in_datagram(*datagram);
    if (!location) continue;
    bool known = false;
    // A device may answer each of the three requests, so repeats of a location are dropped here.
    for (auto& l : locations) known = known || l == *location;
    if (!known) locations.push_back(*location);
  }
  return locations;
}

}  // namespace

DiscoveryOptions default_discovery_options(std::stop_token stop) {
  DiscoveryOptions options;
  options.stop = stop;
  options.fetch = [stop](const WebUrl& location) { return fetch_description(location, stop); };
  if (const char* target = std::getenv("ORVANTA_SSDP_TARGET"); target && *target) {
    std::string text(target);
    size_t colon = text.rfind(':');
    // Port 0 doubles as the failure mark: a missing colon, nothing after the colon, or trailing
    // text as in "1900x" all end in the error below.
    unsigned long port = 0;
    if (colon != std::string::npos) {
      char* end = nullptr;
      port = std::strtoul(text.c_str() + colon + 1, &end, 10);
      if (*end != '\0' || colon + 1 == text.size()) port = 0;
    }
    if (port == 0 || port > 65535) throw AppError::io_text("ORVANTA_SSDP_TARGET must be host:port");
    options.target_host = text.substr(0, colon);
    options.target_port = static_cast<uint16_t>(port);
  }
  return options;
}

std::vector<Receiver> discover_receivers(const DiscoveryOptions& options) {
  std::vector<Receiver> found;
  for (const auto& location : collect_locations(options)) {
    if (options.stop.stop_requested()) break;
    auto url = fetchable_location(location);
    if (!url) continue;
    auto description = options.fetch ? options.fetch(*url) : fetch_description(*url, options.stop);
    if (!description) continue;
    auto receiver = receiver_from_description(*description, *url);
    if (!receiver) continue;
    bool known = false;
    // One device can turn up under several locations. Comparing base URLs as strings works because
    // receiver_from_description has normalised them.
    for (auto& r : found) known = known || r.base_url == receiver->base_url;
    if (!known) found.push_back(std::move(*receiver));
  }
  return found;
}

std::vector<Receiver> discover_receivers(std::stop_token stop) {
  return discover_receivers(default_discovery_options(std::move(stop)));
}

}  // namespace orvanta::receiver
