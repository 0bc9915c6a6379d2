#pragma once
// Reading what SSDP discovery brings back: the LOCATION of an answer, which
// locations may be fetched, and the receiver a UPnP device description names.
// Pure functions, apart from fetch_description.
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

#include "receiver/saved_receiver.hpp"
#include "receiver/web_url.hpp"

namespace orvanta::receiver {

// The first LOCATION header's value (name in any letter case), or nullopt.
std::optional<std::string> location_in_datagram(std::string_view datagram);

// The location parsed, when it is an http URL on a home-network IPv4 address;
// anything else is never fetched.
std::optional<WebUrl> fetchable_location(const std::string& location);

// The re-serialised address the description is fetched from: no user name,
// password or fragment.
std::string fetch_url(const WebUrl& location);

// GET of the description: at most 256 KiB of UTF-8 within 4 seconds, else
// nullopt (also when stop is asked meanwhile).
std::optional<std::string> fetch_description(const WebUrl& location, std::stop_token stop = {});

// The text of the first element with this tag (any namespace prefix), entities decoded.
std::optional<std::string> xml_tag_text(const std::string& text, const std::string& tag);

// True when one X_ScalarWebAPI_ServiceType element reads exactly "audio".
bool offers_audio(const std::string& description);

// The receiver of a description fetched from this location, or nullopt when the
// device offers no audio service or its base URL is refused.
std::optional<Receiver> receiver_from_description(const std::string& description, const WebUrl& location);

}  // namespace orvanta::receiver
