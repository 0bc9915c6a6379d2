// Times wide JSON from outside through the commands that read it: a station
// directory answering an array of empty objects, a smart list's rules text of
// empty objects (with how long another command waits meanwhile), `playlists`
// with a saved rule whose value is an array of empty objects, and a page body
// object of many keys.
// Usage: outside_json_bench [--runs N] [--only PREFIX]
//   --only PREFIX  time only the cases whose label starts with PREFIX
//                  (the 10 MB directory answer runs only when asked for by name)
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include "app/command_table.hpp"
#include "bench_services.hpp"
#include "bench_timing.hpp"
#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/database.hpp"
#include "lib/file_scope.hpp"
#include "lib/heap.hpp"
#include "lib/json_input.hpp"

using namespace orvanta;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// "[{},{},...]" with n objects.
std::string empty_objects(size_t n) {
  std::string s = "[";
  s.reserve(3 * n + 2);
  for (size_t i = 0; i < n; ++i) s += i ? ",{}" : "{}";
  return s + "]";
}

// Answers every request on a loopback port with one JSON body, as a station
// directory would.
class OneAnswerServer {
 public:
  explicit OneAnswerServer(std::string body) : body_(std::move(body)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 8) != 0) std::abort();
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~OneAnswerServer() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void serve() {
    while (!stop_) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, static_cast<size_t>(n));
      }
      std::string head =
          "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body_.size()) +
          "\r\nConnection: close\r\n\r\n";
      std::string out = head + body_;
      for (size_t at = 0; at < out.size();) {
        ssize_t n = ::send(c, out.data() + at, out.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      ::close(c);
    }
  }

  std::string body_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  heap::configure();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  bench::RunOptions opt = bench::read_run_options(argc, argv);
  // Each case is one long call: three runs unless told.
  if (std::none_of(argv + 1, argv + argc, [](const char* a) { return std::string(a) == "--runs"; })) opt.runs = 3;
  fs::path dir = fs::temp_directory_path() / ("orvanta-outside-json-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "artwork");
  db::Connection conn = open_database((dir / "library.db").string());
  migrate_database(conn);
  bench::NullEvents events;
  bench::NullPlatform platform;
  FileScope scope;
  AppState state(dir / "library.db", dir / "artwork", std::move(conn), Services{&events, &platform, &scope});

  auto wanted = [&](const std::string& label) { return opt.only.empty() || label.rfind(opt.only, 0) == 0; };
  // One command as the bridge runs it: the body text read, then the command.
  auto invoke = [&](const std::string& name, const std::string& body) {
    const commands::CommandDef* def = commands::registry().find(name);
    std::optional<Json> args = read_outside_json(body);
    commands::Call c{name, args ? &*args : nullptr, "main", &state};
    return commands::run_command(*def, c);
  };
  std::printf("%-40s %10s %10s %10s  %s\n", "case", "p50 ms", "p99 ms", "cpu p50", "answer");
  auto report = [](const std::string& label, const bench::Stats& s, const std::string& answer) {
    std::printf("%-40s %10.1f %10.1f %10.1f  %s\n", label.c_str(), s.p50, s.p99, s.cpu50, answer.substr(0, 70).c_str());
  };

  // The station directory: both passes get the same answer.
  struct Answer {
    const char* label;
    size_t objects;
  };
  for (Answer a :
       {Answer{"radio_search 50,000 objects", 50'000}, Answer{"radio_search 100,000 objects", 100'000},
        Answer{"radio_search 200,000 objects", 200'000}, Answer{"radio_search 10 MB of objects", 10'485'760 / 3 - 1}}) {
    if (!wanted(a.label) || (a.objects > 1'000'000 && opt.only.empty())) continue;
    OneAnswerServer server(empty_objects(a.objects));
    ::setenv("ORVANTA_STATION_DIRECTORY", ("http://127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
    std::string answer;
    auto s = bench::time_runs(opt.runs, [&] { answer = invoke("radio_search", R"({"query":"jazz"})").value.dump(); });
    report(a.label, s, answer);
  }

  // Rules texts saved: 320,000 empty objects, and 100,000 rules too many for
  // the database; meanwhile another command that reads the library under its
  // lock (radio_stations) is asked again and again, and its longest wait noted.
  std::string rules_of_titles = R"({"rules":[)";
  for (int i = 0; i < 100'000; ++i)
    rules_of_titles += std::string(i ? "," : "") + R"({"field":"title","op":"is","value":"a"})";
  rules_of_titles += "]}";
  for (auto [label, rules] : {std::pair<std::string, std::string>{"new_playlist rules of 320,000 objects",
                                                                  R"({"rules":)" + empty_objects(320'000) + "}"},
                              {"new_playlist rules of 100,000 rules", rules_of_titles}}) {
    if (!wanted(label)) continue;
    const std::string text = Json({{"name", "wide"}, {"kind", "smart"}, {"rules", rules}}).dump();
    std::string answer;
    double longest_wait = 0;
    auto s = bench::time_runs(opt.runs, [&] {
      std::atomic<bool> done{false};
      std::thread other([&] {
        while (!done.load()) {
          auto t0 = Clock::now();
          invoke("radio_stations", "{}");
          longest_wait = std::max(longest_wait, ms_since(t0));
        }
      });
      answer = invoke("new_playlist", text).value.dump();
      done = true;
      other.join();
    });
    report(label, s, answer);
    std::printf("%-40s %10.1f\n", "  radio_stations meanwhile, longest ms", longest_wait);
  }

  // A smart list whose one rule's value is 100,000 empty objects, then `playlists`.
  if (wanted("playlists with a rule value of 100,000")) {
    Json rules = {{"rules", Json::array({{{"field", "title"}, {"op", "is"}, {"value", "x"}}})}};
    std::string rules_text = rules.dump();
    rules_text.replace(rules_text.find("\"x\""), 3, empty_objects(100'000));
    auto t0 = Clock::now();
    auto saved =
        invoke("new_playlist", Json({{"name", "wide value"}, {"kind", "smart"}, {"rules", rules_text}}).dump());
    std::printf("%-40s %10.1f %10s %10s  %s\n", "  new_playlist of that rule, once", ms_since(t0), "", "",
                saved.value.dump().substr(0, 70).c_str());
    std::string answer;
    auto s = bench::time_runs(opt.runs, [&] { answer = std::to_string(invoke("playlists", "{}").value.size()); });
    report("playlists with a rule value of 100,000", s, answer + " lists");
  }

  // A page body: one object of 100,000 keys the command does not read.
  if (wanted("songs_count body of 100,000 keys")) {
    std::string body = "{";
    for (int i = 0; i < 100'000; ++i) body += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
    body += "}";
    std::string answer;
    auto s = bench::time_runs(opt.runs, [&] { answer = invoke("songs_count", body).value.dump(); });
    report("songs_count body of 100,000 keys", s, answer);
  }

  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
