// receiver_call against a fake JSON-RPC receiver on 127.0.0.1, and the answer rules.
#include <gtest/gtest.h>

#include "lib/app_error.hpp"
#include "receiver/receiver_call.hpp"
#include "receiver/rpc_answer.hpp"
#include "support/fake_http.hpp"

namespace orvanta::receiver {
namespace {

using test::CannedReply;
using test::FakeHttp;

std::string failure_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const AppError& e) {
    EXPECT_EQ(e.kind(), AppError::Kind::Msg);
    return e.text();
  }
  return "(no failure)";
}

constexpr const char* kNotNow = "The receiver can't do that right now (is it switched on?)";

TEST(ReceiverCall, AnswerRules) {
  struct Case {
    const char* body;
    const char* result;  // the result as compact JSON, or nullptr when it fails
    const char* failure;
  };
  const Case cases[] = {
      {R"({"id":1,"result":[{"status":"active"}]})", R"([{"status":"active"}])", nullptr},
      {R"({"error":"oops","result":5})", "5", nullptr},
      {R"({"error":null})", "null", nullptr},
      {R"({})", "null", nullptr},
      {R"([1,2])", "null", nullptr},
      {R"(42)", "null", nullptr},
      {"  {\"result\":1} \r\n", "1", nullptr},
      {R"({"id":1,"error":[40001,"x"]})", nullptr, kNotNow},
      {R"({"error":[7,"x"]})", nullptr, kNotNow},
      {R"({"error":[40000,"x"]})", nullptr, kNotNow},
      {R"({"error":[40999,"x"]})", nullptr, kNotNow},
      {R"({"error":[41000,"x"]})", nullptr, "Receiver error 41000: x"},
      {R"({"error":[39999,"x"]})", nullptr, "Receiver error 39999: x"},
      {R"({"error":[3,"x"]})", nullptr, "The receiver didn't accept that setting"},
      {R"({"error":[12]})", nullptr, "This receiver doesn't support that over the network"},
      {R"({"error":[14,"x"]})", nullptr, "This receiver doesn't support that over the network"},
      {R"({"error":[15,"x"]})", nullptr, "This receiver doesn't support that over the network"},
      {R"({"error":[42,"x"]})", nullptr, "Receiver error 42: x"},
      {R"({"error":[-5,"x"]})", nullptr, "Receiver error -5: x"},
      {R"({"error":[]})", nullptr, "Receiver error -1: "},
      {R"({"error":["x","y"]})", nullptr, "Receiver error -1: y"},
      {R"({"error":[4.0,"y"]})", nullptr, "Receiver error -1: y"},
      {R"({"error":[18446744073709551615,"y"]})", nullptr, "Receiver error -1: y"},
      {R"({"error":[9223372036854775807,7]})", nullptr, "Receiver error 9223372036854775807: "},
      {R"({"error":[42,"x"],"result":1})", nullptr, "Receiver error 42: x"},
      {R"({"result":1} x)", nullptr, "The receiver answered in an unexpected way (HTTP 200)"},
      {"not json", nullptr, "The receiver answered in an unexpected way (HTTP 200)"},
      {"", nullptr, "The receiver answered in an unexpected way (HTTP 200)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    if (c.result) {
      EXPECT_EQ(rpc_result(200, c.body).dump(), c.result);
    } else {
      EXPECT_EQ(failure_of([&] { rpc_result(200, c.body); }), c.failure);
    }
  }
}

TEST(ReceiverCall, SendsOneExactRequest) {
  FakeHttp receiver([](const test::SeenRequest&) {
    return CannedReply{200, "application/json", test::rpc_answer(R"([{"status":"active"}])")};
  });
  Json result = receiver_call(receiver.base() + "/sony", "system", "getPowerStatus", Json::array());
  EXPECT_EQ(result.dump(), R"([{"status":"active"}])");
  auto seen = receiver.requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].target, "/sony/system");
  EXPECT_EQ(seen[0].body, R"({"id":1,"method":"getPowerStatus","params":[],"version":"1.1"})");
  EXPECT_EQ(seen[0].header("Content-Type"), "application/json; charset=utf-8");
  EXPECT_EQ(seen[0].header("Host"), "127.0.0.1:" + std::to_string(receiver.port()));
  EXPECT_FALSE(seen[0].has("User-Agent"));
  EXPECT_FALSE(seen[0].has("Expect"));
  EXPECT_FALSE(seen[0].has("Authorization"));
}

TEST(ReceiverCall, OnlyPlainHttpAndNoProxy) {
  FakeHttp receiver([](const test::SeenRequest&) {
    return CannedReply{200, "application/json", test::rpc_answer("[]")};
  });
  // A proxy set in the environment is not used: receivers sit on the local network.
  ::setenv("http_proxy", "http://127.0.0.1:9", 1);
  EXPECT_EQ(receiver_call(receiver.base() + "/sony", "system", "m", Json::array()).dump(), "[]");
  ::unsetenv("http_proxy");
  EXPECT_EQ(receiver.requests().size(), 1u);

  // Any other scheme in a stored base URL is refused by the client itself.
  for (const std::string& base : {"https://127.0.0.1:" + std::to_string(receiver.port()) + "/sony",
                                  std::string("file:///etc"), std::string("ftp://127.0.0.1/sony")}) {
    std::string text = failure_of([&] { receiver_call(base, "system", "m", Json::array()); });
    EXPECT_EQ(text.rfind("Can't reach the receiver: ", 0), 0u) << base << ": " << text;
  }
  EXPECT_EQ(receiver.requests().size(), 1u);
}

TEST(ReceiverCall, StatusCodesDoNotDecide) {
  FakeHttp receiver([](const test::SeenRequest& r) {
    if (r.target == "/sony/html") return CannedReply{404, "text/html", "<html>Not Found</html>"};
    return CannedReply{500, "application/json", test::rpc_answer("[1]")};
  });
  EXPECT_EQ(failure_of([&] { receiver_call(receiver.base() + "/sony", "html", "m", Json::array()); }),
            "The receiver answered in an unexpected way (HTTP 404)");
  EXPECT_EQ(receiver_call(receiver.base() + "/sony", "json", "m", Json::array()).dump(), "[1]");
}

TEST(ReceiverCall, RedirectsAreNotFollowed) {
  FakeHttp receiver([](const test::SeenRequest&) {
    CannedReply r{302, "text/plain", "moved"};
    r.raw = "HTTP/1.1 302 Found\r\nLocation: /elsewhere\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    return r;
  });
  EXPECT_EQ(failure_of([&] { receiver_call(receiver.base() + "/sony", "system", "m", Json::array()); }),
            "The receiver answered in an unexpected way (HTTP 302)");
  EXPECT_EQ(receiver.requests().size(), 1u);
}

TEST(ReceiverCall, AnswersAreCappedAtTenMebibytes) {
  // Sent without a length, so only the count of what arrives can stop it.
  FakeHttp receiver([](const test::SeenRequest&) {
    CannedReply r;
    r.raw = "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n[" + std::string((10u << 20) + 16, ' ') + "]";
    return r;
  });
  EXPECT_EQ(failure_of([&] { receiver_call(receiver.base() + "/sony", "system", "m", Json::array()); }),
            "The receiver answered in an unexpected way (HTTP 200)");
}

TEST(ReceiverCall, UnreachableAndSlowReceivers) {
  uint16_t closed_port;
  {
    FakeHttp gone([](const test::SeenRequest&) { return CannedReply{}; });
    closed_port = gone.port();
  }
  std::string refused = failure_of(
      [&] { receiver_call("http://127.0.0.1:" + std::to_string(closed_port) + "/sony", "system", "m", {}); });
  EXPECT_EQ(refused.rfind("Can't reach the receiver: ", 0), 0u) << refused;

  FakeHttp slow([](const test::SeenRequest&) {
    CannedReply r{200, "application/json", test::rpc_answer("[]")};
    r.delay = std::chrono::milliseconds(4300);
    return r;
  });
  std::string late = failure_of([&] { receiver_call(slow.base() + "/sony", "system", "m", Json::array()); });
  EXPECT_EQ(late.rfind("Can't reach the receiver: ", 0), 0u) << late;
  EXPECT_NE(late.find("timed out"), std::string::npos) << late;
}

}  // namespace
}  // namespace orvanta::receiver
