#pragma once
// A small URL parser after the WHATWG URL Standard, for the addresses the receiver
// features accept: typed addresses, discovered base URLs and SSDP locations.
// It follows the standard for absolute URLs (there is never a base URL): input
// clean-up, schemes, special-scheme authorities with backslashes, userinfo,
// ports, every IPv4 notation, dot segments and percent-encoding. Domains go
// through ICU's UTS #46 mapping.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta::receiver {

struct WebUrl {
  enum class HostKind { None, Empty, Ipv4, Ipv6, Domain, Opaque };

  std::string scheme;  // lower case, without ':'
  std::string username, password;
  HostKind host_kind = HostKind::None;
  std::string host;              // serialised: dotted decimal, [compressed v6], domain or opaque text
  uint32_t ipv4 = 0;             // when host_kind is Ipv4
  std::optional<uint16_t> port;  // null when absent or the scheme's default
  bool opaque_path = false;
  std::vector<std::string> path;  // segments (or the one opaque path text), percent-encoded
  std::optional<std::string> query, fragment;

  bool special() const;
  // "/a/b" (or the opaque path); empty for a URL without path segments.
  std::string path_text() const;
  // The whole URL as the standard writes it.
  std::string href() const;
};

// The parsed URL, or nullopt where the standard returns failure.
std::optional<WebUrl> parse_web_url(std::string_view input);

// "a.b.c.d".
std::string dotted_ipv4(uint32_t address);

}  // namespace orvanta::receiver
