#pragma once
// One JSON-RPC 1.1 call to a receiver's API, and the mapping of the receiver's
// error codes to messages for the user.
#include <cstdint>
#include <stop_token>
#include <string>

#include "lib/json.hpp"

namespace orvanta::receiver {

// {"id":1,"method":…,"params":…,"version":"1.1"}, compact.
std::string rpc_body(const std::string& method, const Json& params);

// The user's message for a receiver error code and its message text.
std::string receiver_error_text(int64_t code, const std::string& message);

// The result of an answer that arrived with this status and body; throws AppError(Msg).
Json rpc_result(long status, const std::string& body);

// POSTs the call to baseUrl + "/" + service and returns the answer's result.
// Blocking, at most about 4 seconds, and no longer than until stop is asked;
// every failure is an AppError(Msg).
Json receiver_call(const std::string& base_url, const std::string& service, const std::string& method,
                   const Json& params, std::stop_token stop = {});

}  // namespace orvanta::receiver
