// The page bridge under load: 100 keep-alive connections calling list_songs (a
// page of 200) and library_stats against the 100,000-song synthetic library,
// first with the library idle, then while a rescan re-reads every song (the
// songs' files are hard links to one fixture, so the rescan does real work).
// Reports calls per second, p50 and p99 of the round trip, and the bridge's own
// cost per call: one connection's round trip beside the command run directly.
// Usage: bridge_bench [--connections N] [--seconds S]
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "app/app.hpp"
#include "app/command_table.hpp"
#include "bench_services.hpp"
#include "bench_timing.hpp"
#include "lib/commands.hpp"
#include "lib/database.hpp"
#include "lib/file_scope.hpp"
#include "lib/json.hpp"
#include "lib/settings.hpp"
#include "scan_library_maker.hpp"
#include "scanner/scan_job.hpp"
#include "shell/bridge_server.hpp"
#include "shell/event_hub.hpp"
#include "synthetic_library.hpp"

using namespace orvanta;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double ms_since(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// One keep-alive HTTP/1.1 connection speaking just enough to POST a call.
class Client {
 public:
  // Connects while constructing and throws when that fails, so a finished Client has an open
  // connection that its calls reuse.
  Client(uint16_t port, std::string key) : key_(std::move(key)), port_(port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect failed");
    // Without TCP_NODELAY the kernel may hold a small segment back until earlier data is
    // acknowledged, and that wait would be counted as bridge time.
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }
  ~Client() { ::close(fd_); }

  // The status of one call; the body is read and dropped.
  int call(const std::string& name, const std::string& body) {
    // Content-Length is sent even for an empty body: the connection stays open, so the length is
    // what tells the server where the request ends.
    std::string req = "POST /invoke/" + name + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                      "\r\nAuthorization: Bearer " + key_ +
                      "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                      "\r\n\r\n" + body;
    // A partial send counts as a failure, because the rest is not sent again. MSG_NOSIGNAL makes a
    // closed connection an error return instead of a SIGPIPE, which would end the whole benchmark.
    if (::send(fd_, req.data(), req.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(req.size()))
      throw std::runtime_error("send failed");
    // The answer can arrive in pieces of any size, so bytes are gathered until the blank line that
    // ends the headers is in the buffer.
    size_t head_end;
    while ((head_end = in_.find("\r\n\r\n")) == std::string::npos) fill();
    // "HTTP/1.1 " is nine characters, so the status starts at byte 9: "HTTP/1.1 200 OK" gives 200,
    // as atoi stops at the space.
    int status = std::atoi(in_.c_str() + 9);
    size_t length = 0;
    // Two spellings of the header are tried, and a match past head_end is ignored because it lies
    // in the body. Both names are 16 characters long with the colon and space, hence at + 16
    // below. With no such header the length stays 0.
    size_t at = in_.find("Content-Length: ");
    if (at == std::string::npos || at > head_end) at = in_.find("content-length: ");
    if (at != std::string::npos && at < head_end) length = std::strtoull(in_.c_str() + at + 16, nullptr, 10);
    while (in_.size() < head_end + 4 + length) fill();
    // The whole answer must leave the buffer, since the next call expects its status line at byte
    // 0. With head_end 120 and length 1000, 1124 bytes go: headers, the four bytes of the blank
    // line, body.
    in_.erase(0, head_end + 4 + length);
    return status;
  }

 private:
  // Appends what one recv delivers, at most 64 KiB. Both an error and an orderly close throw, so
  // the waiting loops in call() cannot spin forever on a dead connection.
  void fill() {
    char buf[65536];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) throw std::runtime_error("connection closed");
    in_.append(buf, static_cast<size_t>(n));
  }

  std::string key_;
  uint16_t port_;
  int fd_ = -1;
  // Bytes received but not yet consumed; it is kept between calls because recv does not stop at
  // the end of an answer.
  std::string in_;
};

// The result of one run_load: times of single calls in milliseconds, the length of the whole run
// in seconds.
struct Load {
  size_t calls = 0, failures = 0;
  double seconds = 0, p50 = 0, p99 = 0;
};

// Sorts the caller's vector in place and picks the nearest rank, without interpolating; an empty
// vector gives 0. For 200 values, q = 0.99 gives 0.99 * 199 + 0.5 = 197.51, so index 197.
double at_quantile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

// The text serves twice: as the request body sent to the bridge, and parsed as the arguments of
// the direct call, so both sides of the comparison ask for the same page.
std::string page_args(int64_t offset) {
  return "{\"sort\":\"title\",\"desc\":false,\"offset\":" + std::to_string(offset) + ",\"limit\":200}";
}

// `connections` clients each alternate list_songs (a page at a random offset) and
// library_stats until `done` says so.
Load run_load(uint16_t port, const std::string& key, int connections, const std::function<bool(double)>& done) {
  // Guards only the merge into `all`. Each thread collects its times in a vector of its own and
  // takes the lock once, at its end, so the timed calls do not wait for each other here.
  std::mutex m;
  std::vector<double> all;
  std::atomic<size_t> failures{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  auto t0 = Clock::now();
  for (int i = 0; i < connections; ++i) {
    threads.emplace_back([&, i] {
      std::vector<double> mine;
      try {
        Client c(port, key);
        // Seeded with the connection's index: connections differ from each other, but the idle
        // load and the rescan load draw the same sequence of offsets.
        std::mt19937 rng(static_cast<uint32_t>(i));
        for (int n = 0; !stop.load(std::memory_order_relaxed); ++n) {
          auto c0 = Clock::now();
          // Even n asks for a page, odd n for the stats. The page number runs from 0 to 499, so
          // offsets go from 0 to 99,800 and the last page still lies inside the 100,000 songs.
          int status = n % 2 == 0
                           ? c.call("list_songs", page_args(std::uniform_int_distribution<int64_t>(0, 499)(rng) * 200))
                           : c.call("library_stats", "");
          mine.push_back(ms_since(c0));
          // An answer other than 200 is counted as a failure and its time is kept as well, so it
          // also appears among the calls.
          if (status != 200) ++failures;
        }
      } catch (const std::exception& e) {
        // An exception that left the thread function would terminate the process. Caught here, it
        // counts as one failure and ends this connection's work; the other connections go on.
        ++failures;
      }
      // Outside the try block, so the calls made before a connection failed are still counted.
      std::lock_guard lk(m);
      all.insert(all.end(), mine.begin(), mine.end());
    });
  }
  while (!done(ms_since(t0) / 1000)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The flag is read between calls, so each client finishes the call it is in before it leaves the
  // loop.
  stop = true;
  for (auto& t : threads) t.join();
  Load out;
  // Taken after the joins, so the time covers the last calls in flight, which are in the count
  // too.
  out.seconds = ms_since(t0) / 1000;
  out.calls = all.size();
  out.failures = failures;
  out.p50 = at_quantile(all, 0.5);
  out.p99 = at_quantile(all, 0.99);
  return out;
}

void print_load(const char* label, const Load& l) {
  std::printf("%-34s %10.0f %9.2f %9.2f %9zu %8zu\n", label, static_cast<double>(l.calls) / l.seconds, l.p50, l.p99,
              l.calls, l.failures);
}

}  // namespace

int main(int argc, char** argv) {
  // Line buffering shows each row as soon as it is printed, even when the output goes to a pipe or
  // a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  int connections = 100;
  double seconds = 10;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--connections" && i + 1 < argc)
      connections = std::max(1, std::atoi(argv[++i]));
    else if (a == "--seconds" && i + 1 < argc)
      seconds = std::max(1.0, std::atof(argv[++i]));
  }
  fs::path fixtures = bench::find_audio_fixtures();
  if (fixtures.empty()) {
    std::fprintf(stderr, "bridge_bench: the audio fixtures were not found (set ORVANTA_SOURCE_DIR)\n");
    return 1;
  }
  // The process id in the name keeps two runs at the same time apart.
  fs::path dir = fs::temp_directory_path() / ("orvanta-bridge-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir / "artwork");
  fs::path db_path = dir / "library.db";
  fs::path music = dir / "Music";

  db::Connection conn = open_database(db_path.string());
  migrate_database(conn);
  bench::SyntheticOptions options;
  // The songs are rooted inside this run's own folder, because files are later created at the
  // paths stored in the database.
  options.root = music.string();
  auto t0 = Clock::now();
  bench::build_synthetic_library(conn, options);
  set_setting(conn, "library_folders", "[\"" + options.root + "\"]");
  // Folds the write-ahead log of the build into the database file and empties it, so the timed
  // reads do not have to look through it.
  conn.exec("PRAGMA wal_checkpoint(TRUNCATE)");
  std::printf("built 100,000 songs in %.1f s\n", ms_since(t0) / 1000);

  bench::NullEvents events;
  bench::NullPlatform platform;
  FileScope scope;
  shell::EventHub hub;
  Services services{&events, &platform, &scope};
  App app(services);
  // The connection moves into the state here; from now on the database is reached through
  // state.db.lock(), not through conn.
  app.set_state(std::make_unique<AppState>(db_path, dir / "artwork", std::move(conn), services));
  AppState& state = *app.state_if_ready();
  shell::BridgeServer server(app, hub, scope, {std::nullopt, dir / "bridge-port"});
  server.start();

  // The command alone, and one connection's round trip, for the bridge's own cost.
  auto direct = [&](const std::string& name, const Json& args) {
    const commands::CommandDef* def = commands::registry().find(name);
    return bench::time_runs(200, [&] {
      // Runs on this thread with arguments parsed beforehand, so the time holds neither HTTP nor
      // the parsing of the request.
      commands::Call c{name, &args, "main", &state};
      commands::run_command(*def, c);
    });
  };
  // One connection serves all the single round trips, so setting it up is not part of their times.
  Client one(server.port(), server.key());
  auto round_trip = [&](const std::string& name, const std::string& body) {
    return bench::time_runs(200, [&] { one.call(name, body); });
  };
  std::printf("%-34s %10s %9s %9s\n", "one connection", "command", "bridge", "bridge+");
  std::printf("%-34s %10s %9s %9s\n", "(p50 ms)", "alone", "round trip", "cost");
  for (auto [name, body] : {std::pair<std::string, std::string>{"list_songs", page_args(0)}, {"library_stats", ""}}) {
    auto d = direct(name, body.empty() ? Json::object() : Json::parse(body));
    auto r = round_trip(name, body);
    // The last column is the difference of two medians, not the median of differences: 1.5 ms for
    // the round trip and 1.2 ms alone print as 0.3.
    std::printf("%-34s %10.3f %9.3f %9.3f\n", name.c_str(), d.p50, r.p50, r.p50 - d.p50);
  }
  {
    // The answer's JSON text, which the bridge writes for every call.
    Json args = Json::parse(page_args(0));
    commands::Call c{"list_songs", &args, "main", &state};
    Json page = commands::run_command(*commands::registry().find("list_songs"), c).json();
    auto text = bench::time_runs(200, [&] { (void)dump_json(page).size(); });
    std::printf("%-34s %10s %9.3f %9s\n", "(list_songs answer as JSON text)", "-", text.p50, "-");
  }
  // An empty name posts to /invoke/ with nothing after it, which leaves the cost of the request
  // and answer without a command.
  auto empty = round_trip("", "");
  std::printf("%-34s %10s %9.3f %9.3f\n", "(no command: not-found answer)", "-", empty.p50, empty.p50);

  std::printf("\n%-34s %10s %9s %9s %9s %8s\n", "load", "calls/s", "p50 ms", "p99 ms", "calls", "failed");
  print_load((std::to_string(connections) + " connections, idle").c_str(),
             run_load(server.port(), server.key(), connections, [&](double s) { return s >= seconds; }));

  // Every song's file made a hard link to one fixture: the rescan re-reads them all.
  t0 = Clock::now();
  std::vector<std::string> paths;
  {
    // The inner block gives the database lock back before the slow work on files starts.
    auto c = state.db.lock();
    auto st = c->prepare("SELECT path FROM songs");
    while (st.step()) paths.push_back(st.get_text(0));
  }
  for (const auto& p : paths) {
    std::error_code ec;
    fs::create_directories(fs::path(p).parent_path(), ec);
    fs::create_hard_link(fixtures / "tone.mp3", p, ec);
  }
  std::printf("linked %zu files in %.1f s\n", paths.size(), ms_since(t0) / 1000);
  std::atomic<bool> scanning{true};
  // A plain double is enough: the scan thread writes it, and main reads it only after scan.join().
  double scan_seconds = 0;
  std::thread scan([&] {
    auto s0 = Clock::now();
    try {
      scanner::run_library_scan(state, nullptr);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "scan: %s\n", e.what());
    }
    scan_seconds = ms_since(s0) / 1000;
    // Set after the catch, so a scan that fails also ends the load instead of leaving it to run to
    // its limit.
    scanning = false;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the discovery
  // Stops when the scan ends or after four times the idle period, 40 s by default, whichever comes
  // first.
  Load during = run_load(server.port(), server.key(), connections,
                         [&](double s) { return !scanning.load() || s >= 4 * seconds; });
  print_load((std::to_string(connections) + " connections, rescan").c_str(), during);
  // The load may have reached its limit while the scan still runs; joining waits for the real end
  // and makes scan_seconds ready to read.
  scan.join();
  std::printf("the rescan took %.1f s\n", scan_seconds);

  // The server stops before the folder that holds its port file and the database is removed.
  server.stop();
  std::error_code ec;
  fs::remove_all(dir, ec);
  // std::_Exit flushes no streams and runs no destructors, so the output has to be flushed by hand
  // first.
  std::fflush(stdout);
  std::_Exit(0);
}
