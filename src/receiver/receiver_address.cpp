/*
 * Brings the accepted ways of writing a receiver's address to one form, so that addresses can be
 * compared as plain strings.
 */
#include "receiver/receiver_address.hpp"

#include "lib/app_error.hpp"
#include "lib/text.hpp"
#include "receiver/web_url.hpp"

namespace orvanta::receiver {

bool is_home_network_address(uint32_t address) {
  uint32_t a = address >> 24, b = (address >> 16) & 255;
  return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168) || (a == 169 && b == 254);
}

std::string normalize_receiver_address(std::string_view address) {
  std::string_view trimmed = text::trim_white(address);
  while (!trimmed.empty() && trimmed.back() == '/') trimmed.remove_suffix(1);
  std::string url_text = trimmed.find("://") != std::string_view::npos
                             ? std::string(trimmed)
                             : "http://" + std::string(trimmed) + ":10000/sony";
  auto url = parse_web_url(url_text);
  if (!url) throw AppError::msg("That isn't a valid receiver address");
  if (url->scheme != "http" || url->host_kind != WebUrl::HostKind::Ipv4 || !is_home_network_address(url->ipv4))
    throw AppError::msg("Use the receiver's address on your home network, like 192.168.1.20");
  std::string path = url->path_text();
  while (!path.empty() && path.back() == '/') path.pop_back();
  if (path.empty()) path = "/sony";
  return "http://" + url->host + ":" + std::to_string(url->port.value_or(80)) + path;
}

}  // namespace orvanta::receiver
