#pragma once
// The /events route: a WebSocket that carries the event hub's frames to one window.
#include <memory>
#include <string_view>

#include "shell/bridge_link.hpp"

namespace orvanta::shell {

class EventHub;

// Upgrades the connection and sends the frames addressed to the `window` of the
// query until either side closes. `hold` keeps the session (and with it the
// socket) alive until the server has forgotten the connection.
void serve_events(Link& link, EventHub& hub, const Request& req, std::string_view query, std::shared_ptr<void>& hold);

}  // namespace orvanta::shell
