/*
 * Carries one call to the receiver's API from request to result: the body is built, posted through
 * http_exchange and its answer unpacked, with reported error codes turned into messages. Failures
 * are told apart by how far the exchange got: no status at all, a body not fully read, a body that
 * can't be read as JSON, and last an error the receiver itself reports.
 */
#include "receiver/receiver_call.hpp"

#include "lib/app_error.hpp"
#include "lib/json_input.hpp"
#include "lib/text.hpp"
#include "receiver/http_exchange.hpp"

namespace orvanta::receiver {

namespace {
constexpr size_t kMaxAnswer = 10u << 20;
// A failure text quotes at most this many characters of the receiver's message.
constexpr size_t kQuoteLimit = 200;
}  // namespace

std::string rpc_body(const std::string& method, const Json& params) {
  Json body = Json::object();
  // A fixed id is enough, since each exchange carries a single call and its answer needs no
  // matching.
  body["id"] = 1;
  body["method"] = method;
  body["params"] = params;
  body["version"] = "1.1";
  return dump_json(body);
}

std::string receiver_error_text(int64_t code, const std::string& message) {
  if (code == 3) return "The receiver didn't accept that setting";
  if (code == 7 || (code >= 40000 && code <= 40999)) return "The receiver can't do that right now (is it switched on?)";
  if (code == 12 || code == 14 || code == 15) return "This receiver doesn't support that over the network";
  return "Receiver error " + std::to_string(code) + ": " + text::shortened(message, kQuoteLimit);
}

Json rpc_result(long status, const std::string& body) {
  // The status serves only for the message below. An error object sent with HTTP 500 is still read
  // for its code.
  std::optional<Json> read = read_outside_json(body);
  if (!read) throw AppError::msg("The receiver answered in an unexpected way (HTTP " + std::to_string(status) + ")");
  Json& answer = *read;
  // An answer that isn't an object counts as a null result, the same as an object without
  // "result".
  if (!answer.is_object()) return nullptr;
  auto err = answer.find("error");
  if (err != answer.end() && err->is_array()) {
    // The -1 stands when the code is missing, not an integer or above INT64_MAX, so an empty error
    // array still throws.
    int64_t code = -1;
    // is_number_integer is also true for unsigned numbers. They are kept out here so that they
    // reach the range check in the next branch.
    if (!err->empty() && (*err)[0].is_number_integer() && !(*err)[0].is_number_unsigned())
      code = (*err)[0].get<int64_t>();
    else if (!err->empty() && (*err)[0].is_number_unsigned() &&
             (*err)[0].get<uint64_t>() <= static_cast<uint64_t>(INT64_MAX))
      code = static_cast<int64_t>((*err)[0].get<uint64_t>());
    std::string message = err->size() >= 2 && (*err)[1].is_string() ? (*err)[1].get<std::string>() : "";
    throw AppError::msg(receiver_error_text(code, message));
  }
  auto result = answer.find("result");
  return result == answer.end() ? Json(nullptr) : std::move(*result);
}

Json receiver_call(const std::string& base_url, const std::string& service, const std::string& method,
                   const Json& params, std::stop_token stop) {
  HttpExchange request;
  request.url = base_url + "/" + service;
  request.post_body = rpc_body(method, params);
  request.headers = {"Content-Type: application/json; charset=utf-8"};
  request.timeout_ms = 4000;
  request.max_body = kMaxAnswer;
  request.stop = std::move(stop);
  HttpAnswer answer = http_exchange(request);
  // Status 0 is tested first because an exchange without an answer is incomplete too, and would
  // otherwise be reported as an odd answer with HTTP 0.
  if (answer.status == 0) throw AppError::msg("Can't reach the receiver: " + answer.error);
  if (!answer.complete)
    throw AppError::msg("The receiver answered in an unexpected way (HTTP " + std::to_string(answer.status) + ")");
  return rpc_result(answer.status, answer.body);
}

}  // namespace orvanta::receiver
