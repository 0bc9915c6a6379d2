#pragma once
// The body of a receiver's successful answer to a JSON-RPC call.
#include <string>

namespace orvanta::test {

inline std::string rpc_answer(const std::string& result_json) { return R"({"id":1,"result":)" + result_json + "}"; }

}  // namespace orvanta::test
