/*
 * Takes a discovery answer step by step towards a receiver: the location is cut out of the
 * datagram, parsed and held to the home network, its description is fetched, and that XML is
 * searched with RE2 patterns rather than an XML parser. A step whose input doesn't fit returns
 * nullopt, so the caller can drop that device and go on. The base URL found in a description
 * passes through the same home-network rule as the location did.
 */
#include "receiver/description.hpp"

#include <re2/re2.h>

#include "lib/app_error.hpp"
#include "lib/text.hpp"
#include "receiver/http_exchange.hpp"
#include "receiver/receiver_address.hpp"
#include "receiver/web_url.hpp"

namespace orvanta::receiver {

namespace {

constexpr size_t kMaxDescription = 262144;

// RE2's \w and \s are ASCII-only; these are the Unicode classes.
constexpr const char* kWord = "[\\p{L}\\p{M}\\p{N}\\p{Pc}]";
constexpr const char* kSpace = "[\\s\\p{Z}\\x{85}]";

// The group is non-capturing, so the element's text remains the first capture in the patterns
// built with it.
std::string prefix() {
  std::string p = "(?:";
  p.append(kWord).append("+:)?");
  return p;
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  for (size_t pos = 0; (pos = s.find(from, pos)) != std::string::npos; pos += to.size())
    s.replace(pos, from.size(), to);
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> location_in_datagram(std::string_view datagram) {
  std::string text = text::valid_utf8(datagram);
  std::string_view rest = text;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!equals_ignoring_ascii_case(text::trim_white(line.substr(0, colon)), "location")) continue;
    return std::string(text::trim_white(line.substr(colon + 1)));
  }
  return std::nullopt;
}

std::optional<WebUrl> fetchable_location(const std::string& location) {
  auto url = parse_web_url(location);
  if (!url || url->scheme != "http" || url->host_kind != WebUrl::HostKind::Ipv4 || !is_home_network_address(url->ipv4))
    return std::nullopt;
  return url;
}

std::string fetch_url(const WebUrl& location) {
  std::string out = location.scheme + "://" + location.host;
  if (location.port) out += ":" + std::to_string(*location.port);
  out += location.path_text();
  if (location.query) out += "?" + *location.query;
  return out;
}

std::optional<std::string> fetch_description(const WebUrl& location, std::stop_token stop) {
  HttpExchange request;
  request.url = fetch_url(location);
  request.timeout_ms = 4000;
  request.max_body = kMaxDescription;
  request.stop = std::move(stop);
  HttpAnswer answer = http_exchange(request);
  // A body cut short by the cap or the time-out is dropped whole, so half a description is never
  // searched.
  if (!answer.complete || answer.too_large) return std::nullopt;
  if (!text::is_valid_utf8(answer.body)) return std::nullopt;
  return answer.body;
}

std::optional<std::string> xml_tag_text(const std::string& text, const std::string& tag) {
  // The lazy group leaves trailing white space to the pattern after it, and [^<] keeps an element
  // with child elements from matching. The tag is inserted unescaped, so it must hold no regex
  // characters.
  std::string pattern = "<" + prefix() + tag + ">" + kSpace + "*([^<]*?)" + kSpace + "*</" + prefix() + tag + ">";
  RE2 re(pattern, RE2::Quiet);
  if (!re.ok()) return std::nullopt;
  std::string inner;
  if (!RE2::PartialMatch(text, re, &inner)) return std::nullopt;
  replace_all(inner, "&lt;", "<");
  replace_all(inner, "&gt;", ">");
  replace_all(inner, "&quot;", "\"");
  replace_all(inner, "&apos;", "'");
  // This one comes last: decoded first, "&amp;lt;" would turn into "&lt;" and then into "<", one
  // level too far.
  replace_all(inner, "&amp;", "&");
  return inner;
}

bool offers_audio(const std::string& description) {
  static const RE2 re("<" + prefix() + "X_ScalarWebAPI_ServiceType>" + kSpace + "*([^<]*?)" + kSpace + "*<");
  re2::StringPiece input(description);
  std::string type;
  // Each match moves input forward, so an "audio" listed after other service types is still found.
  while (RE2::FindAndConsume(&input, re, &type))
    if (type == "audio") return true;
  return false;
}

std::optional<Receiver> receiver_from_description(const std::string& description, const WebUrl& location) {
  if (!offers_audio(description)) return std::nullopt;
  auto base = xml_tag_text(description, "X_ScalarWebAPI_BaseURL");
  if (!base) {
    if (location.host_kind == WebUrl::HostKind::None || location.host.empty()) return std::nullopt;
    base = "http://" + location.host + ":10000/sony";
  }
  Receiver r;
  r.name = xml_tag_text(description, "friendlyName").value_or("Sony receiver");
  r.model = xml_tag_text(description, "modelName").value_or("");
  try {
    r.base_url = normalize_receiver_address(*base);
  } catch (const AppError&) {
    // A refused address costs only this device; letting the exception out would end the whole
    // search.
    return std::nullopt;
  }
  return r;
}

}  // namespace orvanta::receiver
