#pragma once
// The upstream half of a relay connection: fetch the station with ICY metadata,
// answer the page with a fixed head, relay the audio without the metadata blocks,
// and report new stream titles.
#include <stop_token>
#include <string>

#include "radio/http_agent.hpp"
#include "radio/relay_server.hpp"

namespace orvanta::radio {

// True while the page's end of the connection is open.
bool page_connected(int fd);

// Serves the rest of one request on fd; the caller closes fd afterwards. Ends
// at once when stop is asked (the relay is being dropped).
void relay_station(int fd, const std::string& stream_url, HttpClient& client, const std::string& key,
                   const TitleSink& titles, bool head, std::stop_token stop);

}  // namespace orvanta::radio
