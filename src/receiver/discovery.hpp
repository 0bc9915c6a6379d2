#pragma once
// Finding receivers with SSDP: an M-SEARCH for the receivers' API service type,
// three seconds of answers, then each answer's device description.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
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
};

// The search target: 239.255.255.250:1900, or ORVANTA_SSDP_TARGET (host:port).
DiscoveryOptions default_discovery_options();

// Blocking, a little over three seconds plus the description fetches. Throws
// AppError(Io) only when the socket cannot be made or a search cannot be sent.
std::vector<Receiver> discover_receivers(const DiscoveryOptions& options);
std::vector<Receiver> discover_receivers();

}  // namespace orvanta::receiver
