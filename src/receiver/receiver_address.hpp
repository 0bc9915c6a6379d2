#pragma once
// The one canonical form of a receiver's API base URL, and the home-network rule
// that every address the program contacts must pass.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvanta::receiver {

// 10/8, 172.16/12, 192.168/16 and 169.254/16; loopback and everything else is not.
bool is_home_network_address(uint32_t address);

// "http://" + dotted IPv4 + ":" + port + path. Throws AppError(Msg) with
// "That isn't a valid receiver address" or the home-network message. No network.
std::string normalize_receiver_address(std::string_view address);

}  // namespace orvanta::receiver
