#pragma once
// The bridge's access rules, free of any HTTP library: the secret key, which
// Host and Origin headers are ours, how a request carries the key, and which
// paths are the page's own files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::shell {

// The key's cookie, "orvanta_key_<port>": a browser shares cookies between the
// ports of one host, so each program's cookie carries its own port.
std::string key_cookie_name(uint16_t port);

// 256 bits from the system's random source as 64 lowercase hexadecimal digits.
// Throws AppError(Io) when no random source answers.
std::string make_bridge_key();

// Host must be 127.0.0.1:<port> or localhost:<port>.
bool host_allowed(std::string_view host, uint16_t port);
// Origin must be http://127.0.0.1:<port> or http://localhost:<port>.
bool origin_allowed(std::string_view origin, uint16_t port);

// The value of a cookie in a Cookie header ("a=1; b=2").
std::optional<std::string_view> cookie_value(std::string_view cookie_header, std::string_view name);
// True when the Cookie header holds orvanta_key_<port>=<key> or Authorization is "Bearer <key>".
bool carries_key(std::string_view cookie_header, std::string_view authorization, std::string_view key, uint16_t port);
// Comparison whose time does not depend on where the texts differ.
bool same_secret(std::string_view a, std::string_view b);

// Whether an Accept-Encoding header admits brotli ("br", not with q=0).
bool accepts_brotli(std::string_view accept_encoding);

// What a request path (before percent-decoding) asks for.
enum class Route { Launch, Invoke, Events, Asset, Page };
Route route_of(std::string_view path);

}  // namespace orvanta::shell
