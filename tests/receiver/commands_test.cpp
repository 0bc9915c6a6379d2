// The receiver commands through the command layer, with a fake receiver on
// 127.0.0.1 saved straight into the settings table (the page could not save a
// loopback address).
#include "lib/commands.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>

#include "app/command_table.hpp"
#include "lib/app_state.hpp"
#include "lib/settings.hpp"
#include "receiver/receiver_commands.hpp"
#include "receiver/rpc_answer.hpp"
#include "receiver/saved_receiver.hpp"
#include "receiver/sound_fields.hpp"
#include "support/fake_http.hpp"
#include "support/test_support.hpp"

namespace orvanta::receiver {
namespace {

using test::CannedReply;
using test::FakeHttp;
using test::SeenRequest;

// The value of a "result" key: an outer array around one array of settings. Its three candidates
// are one with every key, one with an empty title and no availability, and one with no value.
constexpr const char* kFields =
    R"([[{"target":"soundField","currentValue":"direct","candidate":[{"value":"direct","title":"Direct","isAvailable":true},{"value":"afd","title":""},{"title":"x"}]}]])";

// A receiver whose answers are chosen per method.
struct FakeReceiver {
  // The handler looks here anew on each request, so a test can swap an answer between two calls.
  // No lock guards the map, so change it only while no call is running. A method with no entry
  // gets an error body.
  std::map<std::string, std::string> answers;  // method -> whole answer body
  // Declared after answers, so the map is built before the server can take a request and outlives
  // it on destruction. The handler captures this, so the object must stay where it was created.
  FakeHttp server{[this](const SeenRequest& r) {
    // With exceptions turned off, a body that isn't JSON parses to a discarded value. That is no
    // object, so the method becomes empty and the error body is sent.
    Json body = Json::parse(r.body, nullptr, false);
    std::string method = body.is_object() && body.contains("method") ? body["method"].get<std::string>() : "";
    auto it = answers.find(method);
    // Errors also travel with HTTP status 200, so the code under test has to find them in the
    // body.
    return CannedReply{200, "application/json", it == answers.end() ? R"({"error":[12,"no"]})" : it->second};
  }};
  // The commands append the service to this path, so their requests arrive at "/sony/system" and
  // "/sony/audio".
  std::string base() const { return server.base() + "/sony"; }
};

// Writes the text unchecked, so a test can store a loopback address or text that is not a receiver
// at all. The connection is given up on return, before the test calls a command.
void save_raw(test::TestApp& app, const std::string& text) {
  auto conn = app.state().db.lock();
  set_setting(*conn, "receiver", text);
}

// Empty when the setting has no row, which is how the tests tell "nothing saved" from a saved
// text.
std::optional<std::string> stored(test::TestApp& app) {
  auto conn = app.state().db.lock();
  return get_setting(*conn, "receiver");
}

TEST(SavedReceiver, ReadsTheStoredText) {
  // The unknown key "x" is ignored and does not spoil the rest.
  EXPECT_EQ(read_receiver(R"({"name":"AV","model":"M1","baseUrl":"http://192.168.1.20:10000/sony","x":1})")->model,
            "M1");
  // The array form goes by position: name, model, base URL.
  EXPECT_EQ(read_receiver(R"(["AV","M1","http://192.168.1.20:10000/sony"])")->base_url,
            "http://192.168.1.20:10000/sony");
  // In turn: no model, a model that is a number, a key given twice, an array one item short, text
  // that isn't JSON, and JSON null. Each gives an empty result, not an exception.
  for (const char* bad :
       {R"({"name":"AV","baseUrl":"http://192.168.1.20:10000/sony"})", R"({"name":"AV","model":1,"baseUrl":"u"})",
        R"({"name":"A","name":"B","model":"","baseUrl":"u"})", R"(["AV","M1"])", "not json", "null"}) {
    EXPECT_FALSE(read_receiver(bad)) << bad;
  }
  // An empty model is written out as "". Leaving the key out would make the text unreadable later,
  // since a missing model is refused above.
  EXPECT_EQ(dump_json(receiver_json({"AV", "", "http://192.168.1.20:10000/sony"})),
            R"({"name":"AV","model":"","baseUrl":"http://192.168.1.20:10000/sony"})");
}

TEST(ReceiverCommands, AllRunOnTheBlockingPool) {
  for (const char* name : {"receiver_discover", "receiver_connect", "receiver_forget", "receiver_status",
                           "receiver_power", "receiver_set_sound_field"}) {
    const auto* def = commands::registry().find(name);
    // Must be an ASSERT, because the next check dereferences def.
    ASSERT_NE(def, nullptr) << name;
    // A silent receiver can hold a call for seconds, so the pool these commands run on matters.
    EXPECT_EQ(def->pool, commands::Pool::Blocking) << name;
  }
}

TEST(ReceiverCommands, NothingSaved) {
  test::TestApp app;
  auto [ok, status] = app.call("receiver_status");
  ASSERT_TRUE(ok);
  // Having no receiver is a normal status, so the call succeeds with every field null. The
  // commands that need one fail instead.
  EXPECT_EQ(status.dump(), R"({"receiver":null,"power":null,"soundFields":null,"error":null})");
  EXPECT_EQ(app.call("receiver_power", {{"on", true}}).second, "No receiver connected");
  EXPECT_EQ(app.call("receiver_set_sound_field", {{"value", "afd"}}).second, "No receiver connected");
  // Forgetting when nothing is saved succeeds, so callers need not check first.
  EXPECT_EQ(app.call("receiver_forget").second, nullptr);
  // A saved text that can't be read counts as no receiver, with the same results as an empty
  // table.
  save_raw(app, "not json");
  EXPECT_EQ(app.call("receiver_status").second["receiver"], nullptr);
  EXPECT_EQ(app.call("receiver_power", {{"on", true}}).second, "No receiver connected");
  // The "on" argument is missing here. Only the failure is checked, not its wording.
  EXPECT_EQ(app.call("receiver_power", Json::object()).first, false);
}

TEST(ReceiverCommands, StatusOfAnActiveReceiver) {
  test::TestApp app;
  FakeReceiver fake;
  fake.answers["getPowerStatus"] = test::rpc_answer(R"([{"status":"active"}])");
  fake.answers["getSoundSettings"] = test::rpc_answer(kFields);
  save_raw(app, dump_json(receiver_json({"AV", "M1", fake.base()})));
  auto [ok, status] = app.call("receiver_status");
  ASSERT_TRUE(ok);
  // Traced from kFields: "direct" keeps its title, "afd" has an empty title and so shows its
  // value, with availability defaulting to true, and the candidate without a value is dropped. The
  // whole text is compared, so key order counts too.
  EXPECT_EQ(
      status.dump(),
      R"({"receiver":{"name":"AV","model":"M1","baseUrl":")" + fake.base() +
          R"("},"power":"active","soundFields":{"current":"direct","options":[{"value":"direct","title":"Direct","available":true},{"value":"afd","title":"afd","available":true}]},"error":null})");
  auto seen = fake.server.requests();
  // Power is asked first, then the sound fields, each once. The ASSERT also guards the indexing
  // below.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "/sony/system");
  EXPECT_EQ(seen[1].target, "/sony/audio");
  EXPECT_EQ(seen[1].body, R"({"id":1,"method":"getSoundSettings","params":[{"target":"soundField"}],"version":"1.1"})");
}

TEST(ReceiverCommands, ErrorsInTheStatus) {
  test::TestApp app;
  FakeReceiver fake;
  fake.answers["getPowerStatus"] = test::rpc_answer(R"([{"status":"standby"}])");
  // The sound request is set to fail, yet in standby the status must show neither sound fields nor
  // an error.
  fake.answers["getSoundSettings"] = R"({"id":1,"error":[40000,"off"]})";
  save_raw(app, dump_json(receiver_json({"AV", "M1", fake.base()})));
  Json status = app.call("receiver_status").second;
  EXPECT_EQ(status["power"], "standby");
  EXPECT_EQ(status["soundFields"], nullptr);
  EXPECT_EQ(status["error"], nullptr);

  // Same failing sound answer, but now the receiver says it is on, so the failure does reach the
  // status.
  fake.answers["getPowerStatus"] = test::rpc_answer(R"([{"status":"active"}])");
  status = app.call("receiver_status").second;
  EXPECT_EQ(status["error"], "The receiver can't do that right now (is it switched on?)");

  // A reply without a status string gives "unknown". Null is kept for a receiver that gave no
  // answer, as at the end of this test.
  for (const char* power : {"[{}]", "[]"}) {
    fake.answers["getPowerStatus"] = test::rpc_answer(power);
    EXPECT_EQ(app.call("receiver_status").second["power"], "unknown") << power;
  }

  uint16_t closed_port;
  {
    // Lives just long enough to be given a port. After the block nothing listens there, so
    // connecting fails at once instead of timing out.
    FakeHttp gone([](const SeenRequest&) { return CannedReply{}; });
    closed_port = gone.port();
  }
  save_raw(app, dump_json(receiver_json({"AV", "", "http://127.0.0.1:" + std::to_string(closed_port) + "/sony"})));
  status = app.call("receiver_status").second;
  EXPECT_EQ(status["power"], nullptr);
  EXPECT_EQ(status["soundFields"], nullptr);
  // A search that may match only at position 0 is a prefix test. What follows the prefix depends
  // on the system's error text.
  EXPECT_EQ(status["error"].get<std::string>().rfind("Can't reach the receiver: ", 0), 0u);
}

TEST(ReceiverCommands, PowerAndSoundField) {
  test::TestApp app;
  FakeReceiver fake;
  // An empty result array is enough for a setter to count as done.
  fake.answers["setPowerStatus"] = test::rpc_answer("[]");
  fake.answers["setSoundSettings"] = test::rpc_answer("[]");
  fake.answers["getSoundSettings"] = test::rpc_answer(kFields);
  save_raw(app, dump_json(receiver_json({"AV", "M1", fake.base()})));

  EXPECT_EQ(app.call("receiver_power", {{"on", true}}), std::make_pair(true, Json(nullptr)));
  EXPECT_TRUE(app.call("receiver_power", {{"on", false}}).first);
  // The quote in the value checks that it is escaped in the request body. The reply is what the
  // receiver reports afterwards, so the current field is "direct" from the fake, not the value
  // just sent.
  auto [ok, fields] = app.call("receiver_set_sound_field", {{"value", "dolby\"Surround"}});
  ASSERT_TRUE(ok);
  EXPECT_EQ(fields["current"], "direct");

  auto seen = fake.server.requests();
  // One request for each power call, then two for the sound field: the set and the read that
  // follows it.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0].target, "/sony/system");
  EXPECT_EQ(seen[0].body, R"({"id":1,"method":"setPowerStatus","params":[{"status":"active"}],"version":"1.1"})");
  // Switching off sends "off", although the status tests use "standby" as the state of a receiver
  // that isn't on.
  EXPECT_EQ(seen[1].body, R"({"id":1,"method":"setPowerStatus","params":[{"status":"off"}],"version":"1.1"})");
  EXPECT_EQ(seen[2].target, "/sony/audio");
  EXPECT_EQ(
      seen[2].body,
      R"({"id":1,"method":"setSoundSettings","params":[{"settings":[{"target":"soundField","value":"dolby\"Surround"}]}],"version":"1.1"})");
  EXPECT_EQ(seen[3].body, R"({"id":1,"method":"getSoundSettings","params":[{"target":"soundField"}],"version":"1.1"})");

  // Error 3 maps to a fixed text, and the receiver's own word "bad" is not shown.
  fake.answers["setSoundSettings"] = R"({"error":[3,"bad"]})";
  EXPECT_EQ(app.call("receiver_set_sound_field", {{"value", "x"}}).second, "The receiver didn't accept that setting");
}

TEST(ReceiverCommands, SoundFieldShapes) {
  // Takes the bare result value, without the reply around it, and runs both steps: reading the
  // fields and turning them into status JSON.
  auto fields = [](const char* result) {
    return sound_field_status_json(sound_fields_from_result(Json::parse(result)));
  };
  // The entry is found by its target, not its position. With no current value and no candidates it
  // still counts as an answer.
  EXPECT_EQ(fields(R"([[{"target":"other"},{"target":"soundField"}]])").dump(), R"({"current":null,"options":[]})");
  // Wrong types are treated as missing: the string entry is skipped, the number gives a null
  // current value and the object gives no options.
  EXPECT_EQ(fields(R"([["x",{"target":"soundField","currentValue":1,"candidate":{}}]])").dump(),
            R"({"current":null,"options":[]})");
  // Only a real false marks an option unavailable. The string "no" is not a boolean, so "b" stays
  // available, and its missing title falls back to the value.
  EXPECT_EQ(
      fields(
          R"([[{"target":"soundField","candidate":[{"value":"a","title":"A","isAvailable":false},{"value":"b","isAvailable":"no"}]}]])")
          .dump(),
      R"({"current":null,"options":[{"value":"a","title":"A","available":false},{"value":"b","title":"b","available":true}]})");
  // With no soundField entry inside an inner array the reader throws instead of giving an empty
  // list. The last case shows that the target is matched by exact case.
  for (const char* none :
       {R"([[{"target":"volume"}]])", R"([{"target":"soundField"}])", "[]", "null", R"([[{"target":"SoundField"}]])"}) {
    EXPECT_THROW(sound_fields_from_result(Json::parse(none)), AppError) << none;
  }
}

TEST(ReceiverCommands, ConnectRefusesBeforeAnyRequest) {
  test::TestApp app;
  FakeReceiver fake;
  // The probe would succeed if it were sent, so only the address check can make these calls fail.
  fake.answers["getSoundSettings"] = test::rpc_answer(kFields);
  // Three spellings of loopback: the fake's own base, the host name, and the hexadecimal form,
  // where 7f 00 00 01 is 127.0.0.1.
  for (const std::string& address : {fake.base(), "http://localhost:" + std::to_string(fake.server.port()),
                                     std::string("http://0x7f000001:") + std::to_string(fake.server.port())}) {
    auto [ok, text] = app.call("receiver_connect", {{"baseUrl", address}, {"name", nullptr}, {"model", nullptr}});
    EXPECT_FALSE(ok);
    EXPECT_EQ(text, "Use the receiver's address on your home network, like 192.168.1.20") << address;
  }
  // Without a scheme the address is refused as malformed, with a different text from the one for a
  // wrong network.
  EXPECT_EQ(app.call("receiver_connect", {{"baseUrl", "192.168.1.20:8080"}}).second,
            "That isn't a valid receiver address");
  EXPECT_FALSE(app.call("receiver_connect", {{"name", "x"}}).first);
  EXPECT_TRUE(fake.server.requests().empty());
  EXPECT_FALSE(stored(app));
}

TEST(ReceiverCommands, ConnectProbesThenSaves) {
  test::TestApp app;
  FakeReceiver fake;
  fake.answers["getSoundSettings"] = test::rpc_answer(kFields);
  struct Case {
    Json name, model;
    const char* saved_name;
    const char* saved_model;
  };
  // A null or blank name becomes "Sony receiver", and a null model becomes empty. A name with any
  // visible text is kept with its spaces, so blankness is tested but nothing is trimmed.
  const Case cases[] = {
      {nullptr, nullptr, "Sony receiver", ""},
      {" \t ", "M1", "Sony receiver", "M1"},
      {" Den ", " M2 ", " Den ", " M2 "},
  };
  for (const auto& c : cases) {
    // Called directly because the command's address check would refuse the fake's loopback
    // address.
    Json r = connect_receiver_at(app.state(), fake.base(),
                                 c.name.is_null() ? std::nullopt : std::optional(c.name.get<std::string>()),
                                 c.model.is_null() ? std::nullopt : std::optional(c.model.get<std::string>()));
    // The returned JSON and the saved text must agree. Each round replaces what the one before it
    // saved.
    Json expected = receiver_json({c.saved_name, c.saved_model, fake.base()});
    EXPECT_EQ(r, expected);
    EXPECT_EQ(stored(app), dump_json(expected));
  }

  // A receiver that fails the probe leaves the saved one in place.
  std::string before = *stored(app);
  fake.answers["getSoundSettings"] = R"({"error":[40000,"off"]})";
  try {
    connect_receiver_at(app.state(), fake.base(), "New", "X");
    // Reached only when nothing was thrown. Without it a successful connect would slip past the
    // catch unnoticed.
    ADD_FAILURE() << "connected";
  } catch (const AppError& e) {
    EXPECT_EQ(e.text(), "The receiver can't do that right now (is it switched on?)");
  }
  EXPECT_EQ(stored(app), before);

  EXPECT_EQ(app.call("receiver_forget").second, nullptr);
  // Forgetting removes the setting itself and does not leave an empty text behind.
  EXPECT_FALSE(stored(app));
}

TEST(ReceiverCommands, AStopEndsTheWaitForTheReceiver) {
  // A receiver that takes each request and never answers: without the stop,
  // each call would end only at its 4-second time-out, with another text.
  std::atomic<int> hung_up{0};
  // Holds the connection open without writing a byte. The counter goes up only when the client
  // closes its end, which shows that the call really let go of the socket.
  FakeHttp silent{[&](FakeHttp& server, int fd, const SeenRequest&) {
    if (server.wait_peer_close(fd)) ++hung_up;
  }};
  const std::string base = silent.base() + "/sony";
  const std::string stopped = "Can't reach the receiver: the request was stopped";
  // The four calls report failure in different places, so each case brings a function that digs
  // out the text: a field of a successful status, the error of a failed call, or an exception.
  struct Case {
    const char* name;
    std::function<std::string(test::TestApp&)> failure;  // the text the call ends with
  } cases[] = {
      {"status",
       [](test::TestApp& app) {
         // An unreachable receiver is not a failed status call, so the text sits in the "error"
         // field.
         auto [ok, status] = app.call("receiver_status");
         return ok ? status["error"].get<std::string>() : "failed";
       }},
      {"power",
       [](test::TestApp& app) {
         return app.call("receiver_power", {{"on", true}}).second.get<std::string>();
       }},
      {"sound field",
       [](test::TestApp& app) {
         return app.call("receiver_set_sound_field", {{"value", "afd"}}).second.get<std::string>();
       }},
      {"connect",
       [&base](test::TestApp& app) {
         try {
           connect_receiver_at(app.state(), base, "AV", "M1");
         } catch (const AppError& e) {
           return e.text();
         }
         return std::string("connected");
       }},
  };
  for (const auto& c : cases) {
    // A new app for each case, because the stop requested of the last one would end the next call
    // at once.
    test::TestApp app;
    save_raw(app, dump_json(receiver_json({"AV", "M1", base})));
    // The server and its request log are shared by all cases, so counts are taken relative to this
    // one: 0, 1, 2 and 3.
    const size_t before = silent.requests().size();
    // Runs on its own thread so that this one can ask for the stop. It is declared after app, and
    // the future waits for the call on destruction, so the app outlives it even if an ASSERT
    // leaves early.
    auto call = std::async(std::launch::async, [&] { return c.failure(app); });
    // The stop must land while the answer is awaited. Asking before the request arrived would test
    // a different path.
    ASSERT_TRUE(test::wait_until([&] { return silent.requests().size() == before + 1; })) << c.name;
    app.state().request_stop();
    ASSERT_EQ(call.wait_for(test::kWaitLimit), std::future_status::ready) << c.name;
    EXPECT_EQ(call.get(), stopped) << c.name;
    // Nothing more is asked of the receiver once stop has been asked.
    EXPECT_EQ(silent.requests().size(), before + 1) << c.name;
    // The server notices the closed connection on its own time, so this is waited for. In the
    // third case before is 2, so three hang-ups are due.
    EXPECT_TRUE(test::wait_until([&] { return hung_up == static_cast<int>(before + 1); })) << c.name;
  }
}

TEST(ReceiverCommands, HostileAnswersAreRefusedInShortTexts) {
  // A million levels: code that recursed once per level could run out of stack.
  const std::string deep = test::nested_arrays(1'000'000);
  const std::string unexpected = "The receiver answered in an unexpected way (HTTP 200)";
  test::TestApp app;
  FakeReceiver fake;
  fake.answers["getPowerStatus"] = test::rpc_answer(R"([{"status":"active"}])");

  // The nesting is tried as the whole result, then inside a field of an otherwise well-formed
  // entry.
  for (const std::string& answer : {R"({"id":1,"result":)" + deep + "}",
                                    test::rpc_answer(R"([[{"target":"soundField","currentValue":)" + deep + "}]]")}) {
    fake.answers["getSoundSettings"] = answer;
    try {
      connect_receiver_at(app.state(), fake.base(), "AV", "M1");
      ADD_FAILURE() << "connected";
    } catch (const AppError& e) {
      EXPECT_EQ(e.text(), unexpected);
    }
    // Holds in both rounds because each one ends by forgetting the receiver saved below.
    EXPECT_FALSE(stored(app));
    save_raw(app, dump_json(receiver_json({"AV", "M1", fake.base()})));
    Json status = app.call("receiver_status").second;
    // The power reading survives although the sound answer is refused, so one bad reply doesn't
    // blank the whole status.
    EXPECT_EQ(status["power"], "active");
    EXPECT_EQ(status["error"], unexpected);
    EXPECT_TRUE(app.call("receiver_forget").first);
  }

  // A saved receiver nested too deep is no receiver.
  EXPECT_FALSE(read_receiver(R"({"name":"AV","model":)" + deep + R"(,"baseUrl":"u"})"));
  // The text is itself an array, so this goes at the array form, as the line before it does at the
  // object form.
  EXPECT_FALSE(read_receiver(deep));

  // The receiver's own message is quoted, cut short.
  fake.answers["getSoundSettings"] = R"({"id":1,"error":[1,")" + std::string(9'000'000, 'x') + R"("]})";
  try {
    connect_receiver_at(app.state(), fake.base(), "AV", "M1");
    ADD_FAILURE() << "connected";
  } catch (const AppError& e) {
    // 199 letters and the ellipsis make 200 characters, so nine million are cut to a bounded text.
    EXPECT_EQ(e.text(), "Receiver error 1: " + std::string(199, 'x') + "\u2026");
  }
}

}  // namespace
}  // namespace orvanta::receiver
