#pragma once
// Finding receivers with SSDP: an M-SEARCH for the receivers' API service type,
// three seconds of answers, then each answer's device description.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "receiver/saved_receiver.hpp"
#include "receiver/web_url.hpp"

namespace orvanta::receiver {

// The search request, byte for byte.
extern const char* const kSearchRequest;

struct DiscoveryOptions {
  std::string target_host = "239.255.255.250";
  uint16_t target_port = 1900;
  std::chrono::milliseconds window{3000};
  // Fetches one location's description (fetch_description unless replaced).
  std::function<std::optional<std::string>(const WebUrl&)> fetch;
  // Asked to stop: the search ends with the receivers described so far.
  std::stop_token stop;
};

// The search target: 239.255.255.250:1900, or ORVANTA_SSDP_TARGET (host:port);
// the description fetches give way to `stop` too.
DiscoveryOptions default_discovery_options(std::stop_token stop = {});

// Blocking, a little over three seconds plus the description fetches, or until
// stop is asked. Throws AppError(Io) only when the socket cannot be made or a
// search cannot be sent.
std::vector<Receiver> discover_receivers(const DiscoveryOptions& options);
std::vector<Receiver> discover_receivers(std::stop_token stop = {});

}  // namespace orvanta::receiver
