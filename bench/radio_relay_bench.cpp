// The stream relay against a fake station on 127.0.0.1, with the same stream read
// directly in the same run:
//   1. throughput through the relay and directly (metadata every 16,000 bytes);
//   2. latency per chunk, relay and direct (a paced stream of 1,000-byte chunks);
//   3. resident memory growth with 100 listeners connected at once;
//   4. threads and descriptors after 1,000 connections, 100 of them to a station
//      that stalls and 100 whose page goes away mid-stream.
// Usage: radio_relay_bench [MEGABYTES]   (default 256: the throughput stream's size)
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "radio/relay_server.hpp"

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Bytes of audio between two metadata blocks. It has to match the icy-metaint value that serve()
// writes as literal text, since that header tells the reader where each block starts.
constexpr size_t kInterval = 16000;

// Counts names that don't start with a dot. In /proc/self/task that is one per thread, in
// /proc/self/fd one per open descriptor; a folder that can't be opened counts as empty.
int count_entries(const char* dir) {
  int n = 0;
  if (DIR* d = opendir(dir)) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') ++n;
    closedir(d);
  }
  return n - (std::strcmp(dir, "/proc/self/fd") == 0 ? 1 : 0);  // the listing's own descriptor
}

// Reads the resident size in kB. atol skips the blanks after the six characters of "VmRSS:" and
// stops at the unit; 0 means the line was not found.
long rss_kb() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// send() may take only part of the buffer, so this loops until all of it is handed over.
// MSG_NOSIGNAL turns a vanished peer into a false return; without it SIGPIPE would end the whole
// benchmark when a listener leaves mid-stream.
bool send_all(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
  }
  return true;
}

int connect_to(uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Returns true once the peer hangs up, false once stop is set. The 10 ms poll limit is what lets a
// silent connection notice stop.
bool wait_close(int fd, const std::atomic<bool>& stop) {
  while (!stop) {
    pollfd p{fd, POLLRDHUP, 0};
    if (::poll(&p, 1, 10) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR))) return true;
  }
  return false;
}

// One interval of audio and its metadata block (a changing title every 8th block).
std::string icy_cycle(int n) {
  // The metadata length is padded to a multiple of 16 because the byte before it counts in units
  // of 16. For n = 8 the title text is 22 bytes, padded to 32, so the length byte is 2 and the
  // cycle 16,033 bytes. Without a title the length byte is 0 and the cycle 16,001 bytes.
  std::string s(kInterval, static_cast<char>(n));
  std::string meta = (n % 8 == 0) ? "StreamTitle='Title " + std::to_string(n / 8) + "';" : "";
  meta.resize((meta.size() + 15) / 16 * 16, '\0');
  s += static_cast<char>(meta.size() / 16);
  s += meta;
  return s;
}

// The fake station: by path, a fast ICY stream of a given size, a paced stream,
// a short stream, an endless paced stream, and one that stalls.
class Station {
 public:
  struct Stamp {
    // Where the chunk ends in the stream, counted with metadata (raw_end) and without (audio_end).
    // A direct reader sees the first count, a listener behind the relay the second.
    size_t raw_end, audio_end;
    Clock::time_point sent;
  };
  size_t fast_bytes = 0;
  std::vector<Stamp> stamps;  // the paced stream's chunks
  // Connections whose thread has not finished. The destructor waits for 0, because those threads
  // are detached and use this object.
  std::atomic<int> active{0};

  Station() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The port stays 0, so the system picks a free one and getsockname reads it back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 1024);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Filled before the acceptor starts and only read afterwards, so the connection threads share
    // it without a lock.
    for (int i = 0; i < 16; ++i) cycles_ += icy_cycle(i);
    acceptor_ = std::thread([this] { accept_loop(); });
  }
  ~Station() {
    // Set before the shutdown that wakes accept4, so the loop sees it and ends. The listener is
    // closed only after the join, when no thread can still be accepting on it.
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    ::close(listener_);
    while (active > 0) std::this_thread::sleep_for(5ms);
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  uint16_t port() const { return port_; }

 private:
  void accept_loop() {
    while (!stop_) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) continue;
      int one = 1;  // each chunk leaves at once, so the latency is the relay's, not Nagle's
      setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      // Counted here, not in the new thread: the destructor joins this loop first, and so can't
      // read 0 while a thread just started has yet to run.
      ++active;
      std::thread([this, fd] {
        serve(fd);
        ::close(fd);
        --active;
      }).detach();
    }
  }

  void serve(int fd) {
    std::string head;
    char buf[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) return;
      head.append(buf, static_cast<size_t>(n));
    }
    // The path lies between the "GET " and the next space: in "GET /fast HTTP/1.1" that space is
    // at 9, so 5 characters are taken from 4.
    std::string path = head.substr(4, head.find(' ', 4) - 4);
    // No length is given, so the body ends when the connection closes; read_body relies on that to
    // find the end.
    std::string ok = "HTTP/1.1 200 OK\r\nContent-Type: audio/mpeg\r\nicy-metaint: 16000\r\n\r\n";
    if (!send_all(fd, ok.data(), ok.size())) return;
    if (path == "/fast") {
      size_t sent = 0;
      while (sent < fast_bytes) {
        size_t n = std::min(cycles_.size(), fast_bytes - sent);
        if (!send_all(fd, cycles_.data(), n)) return;
        sent += n;
      }
    } else if (path == "/paced") {
      // 1,000-byte chunks every 2 ms; a metadata block after every 16th.
      size_t raw = 0, audio = 0;
      std::string chunk(1000, 'a');
      // Just the length byte and the 32 bytes of title 0, 33 in all. After the 16th chunk audio is
      // 16,000 and raw 16,033.
      std::string meta = icy_cycle(0).substr(kInterval);
      for (int i = 0; i < 1600; ++i) {
        std::string out = chunk;
        audio += 1000;
        if (audio % kInterval == 0) out += meta;
        raw += out.size();
        // Taken before the send, so time spent blocked in send counts towards the latency.
        auto t = Clock::now();
        if (!send_all(fd, out.data(), out.size())) return;
        {
          std::lock_guard lock(m_);
          stamps.push_back({raw, audio, t});
        }
        std::this_thread::sleep_for(2ms);
      }
    } else if (path == "/short") {
      send_all(fd, cycles_.data(), 4 * (kInterval + 1));
    } else if (path == "/live") {
      // Endless at about 128 kbit/s, until the listener goes.
      while (!stop_) {
        if (!send_all(fd, cycles_.data(), kInterval + 1)) return;
        // The poll is both the pacing and the hang-up check: its one-second timeout gives about
        // 16,000 bytes a second, and an event means the listener has gone.
        pollfd p{fd, POLLRDHUP, 0};
        if (::poll(&p, 1, 1000) > 0) return;
      }
    } else if (path == "/stall") {
      send_all(fd, cycles_.data(), 2000);
      wait_close(fd, stop_);
    }
  }

  int listener_;
  uint16_t port_;
  std::string cycles_;
  std::atomic<bool> stop_{false};
  std::thread acceptor_;
  std::mutex m_;
};

// Reads until the server closes or `limit` bytes; returns the bytes after the head.
size_t read_body(int fd, size_t limit, std::vector<std::pair<size_t, Clock::time_point>>* arrivals = nullptr) {
  std::vector<char> buf(65536);
  std::string head;
  size_t body = 0;
  bool in_body = false;
  while (body < limit) {
    ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
    if (n <= 0) break;
    auto t = Clock::now();
    size_t got = static_cast<size_t>(n);
    if (!in_body) {
      head.append(buf.data(), got);
      size_t end = head.find("\r\n\r\n");
      if (end == std::string::npos) continue;
      in_body = true;
      // Body bytes that came along with the head count too. The station's head is 65 bytes, its
      // blank line starting at 61, so a first read of 1,065 bytes leaves 1,065 - 61 - 4 = 1,000.
      got = head.size() - end - 4;
    }
    body += got;
    if (arrivals) arrivals->emplace_back(body, t);
  }
  return body;
}

// Takes a copy, since it sorts, and picks the nearest rank: for 1,600 values and q = 0.99 that is
// index 1,583. No values give 0.
double percentile(std::vector<double> v, double q) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

std::string request(const std::string& path, bool icy) {
  return "GET " + path + " HTTP/1.1\r\nHost: x\r\n" + (icy ? "Icy-MetaData: 1\r\n" : "") + "\r\n";
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 256;
  std::atomic<int> titles{0};
  auto relay = orvanta::radio::StreamRelay::start([&](const std::string&, const std::string&) { ++titles; });
  Station station;
  // Rounded down to a multiple of 16,001, the size of a cycle without a title: 256 becomes
  // 255,999,999 bytes. It must be set before the first /fast request, as serve() reads it without
  // a lock.
  station.fast_bytes = megabytes * 1'000'000 / (kInterval + 1) * (kInterval + 1);
  auto relay_path = [&](const std::string& key, const std::string& path) {
    relay->add(key, station.url(path));
    return "/stream/" + key + "?t=" + relay->token();
  };

  // 1. Throughput.
  auto timed_read = [&](uint16_t port, const std::string& req) {
    int fd = connect_to(port);
    // The clock starts after connecting, so the time covers the request, the head and the body up
    // to the close.
    auto t0 = Clock::now();
    send_all(fd, req.data(), req.size());
    size_t n = read_body(fd, SIZE_MAX);
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    ::close(fd);
    return std::make_pair(n, s);
  };
  double direct_best = 0, relay_best = 0;
  size_t relay_bytes = 0;
  // The best of three runs counts, so one disturbed run does not lower the figure. Each relay run
  // registers a key of its own.
  for (int run = 0; run < 3; ++run) {
    auto [dn, ds] = timed_read(station.port(), request("/fast", true));
    auto [rn, rs] = timed_read(relay->port(), request(relay_path("fast-" + std::to_string(run), "/fast"), false));
    // Both measured as the station's bytes per second (the relay drops the metadata).
    direct_best = std::max(direct_best, static_cast<double>(dn) / ds / 1e6);
    relay_best = std::max(relay_best, static_cast<double>(station.fast_bytes) / rs / 1e6);
    relay_bytes = rn;
  }
  std::printf("throughput: direct %.0f MB/s, relay %.0f MB/s (%.2fx; %zu audio bytes relayed, %d titles)\n",
              direct_best, relay_best, relay_best / direct_best, relay_bytes, titles.load());

  // 2. Latency per chunk.
  auto latency = [&](bool through_relay) {
    // Offsets start again from 0 on each connection, so the previous pass's stamps must go first.
    station.stamps.clear();
    std::vector<std::pair<size_t, Clock::time_point>> arrivals;
    int fd = through_relay ? connect_to(relay->port()) : connect_to(station.port());
    std::string req = through_relay ? request(relay_path("paced", "/paced"), false) : request("/paced", true);
    send_all(fd, req.data(), req.size());
    read_body(fd, SIZE_MAX, &arrivals);
    ::close(fd);
    std::vector<double> ms;
    // Both lists rise, so one forward walk pairs each chunk with the first arrival that reaches
    // its end. With arrivals at 15,000 and 17,000, a chunk ending at 16,000 takes the second; one
    // arrival may complete several chunks.
    size_t a = 0;
    for (const auto& s : station.stamps) {
      size_t want = through_relay ? s.audio_end : s.raw_end;
      while (a < arrivals.size() && arrivals[a].first < want) ++a;
      // Chunks past the last byte received have no arrival time and are left out.
      if (a == arrivals.size()) break;
      ms.push_back(std::chrono::duration<double, std::milli>(arrivals[a].second - s.sent).count());
    }
    return ms;
  };
  auto direct_ms = latency(false);
  auto relay_ms = latency(true);
  std::printf(
      "latency per chunk: direct p50 %.3f ms p90 %.3f ms p99 %.3f ms; relay p50 %.3f ms p90 %.3f ms p99 %.3f ms; "
      "added p50 %.3f ms p99 %.3f ms\n",
      percentile(direct_ms, 0.5), percentile(direct_ms, 0.9), percentile(direct_ms, 0.99), percentile(relay_ms, 0.5),
      percentile(relay_ms, 0.9), percentile(relay_ms, 0.99), percentile(relay_ms, 0.5) - percentile(direct_ms, 0.5),
      percentile(relay_ms, 0.99) - percentile(direct_ms, 0.99));

  // 3. Memory with 100 listeners.
  std::this_thread::sleep_for(200ms);
  long rss0 = rss_kb();
  std::vector<int> listeners;
  std::vector<std::thread> readers;
  std::atomic<bool> done{false};
  for (int i = 0; i < 100; ++i) {
    int fd = connect_to(relay->port());
    std::string req = request(relay_path("live-" + std::to_string(i), "/live"), false);
    send_all(fd, req.data(), req.size());
    listeners.push_back(fd);
    readers.emplace_back([fd, &done] {
      char buf[16384];
      while (!done) {
        // The 50 ms limit lets the reader see done even when no data comes.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && ::recv(fd, buf, sizeof buf, 0) <= 0) return;
      }
    });
  }
  std::this_thread::sleep_for(3s);
  long rss1 = rss_kb();
  // The readers are stopped and joined before their descriptors are closed, so none of them polls
  // a number that is closed or already reused.
  done = true;
  for (auto& t : readers) t.join();
  for (int fd : listeners) ::close(fd);
  std::printf("100 listeners: resident memory %.1f MB -> %.1f MB (growth %.1f MB, station and readers included)\n",
              rss0 / 1024.0, rss1 / 1024.0, (rss1 - rss0) / 1024.0);

  // 4. Threads and descriptors after 1,000 connections.
  auto settle = [&](int threads, int fds) {
    // Gives up after 60 s, so a result near 60 means the counts did not come back to the baseline.
    auto t0 = Clock::now();
    while (Clock::now() - t0 < 60s) {
      if (count_entries("/proc/self/task") <= threads && count_entries("/proc/self/fd") <= fds && station.active == 0)
        break;
      std::this_thread::sleep_for(20ms);
    }
    return std::chrono::duration<double>(Clock::now() - t0).count();
  };
  while (station.active > 0) std::this_thread::sleep_for(10ms);
  // Time for what is left of the 100 listeners to end; counted in the baseline, it would hide
  // threads or descriptors left over later.
  std::this_thread::sleep_for(1500ms);
  int threads0 = count_entries("/proc/self/task"), fds0 = count_entries("/proc/self/fd");
  int peak_threads = 0;
  auto t0 = Clock::now();
  for (int batch = 0; batch < 20; ++batch) {
    std::vector<std::thread> clients;
    for (int i = 0; i < 50; ++i) {
      // n runs from 0 to 999: last digit 0 stalls, 1 goes away, the other 800 read a short stream
      // to its end.
      int n = batch * 50 + i;
      std::string kind = n % 10 == 0 ? "stall" : n % 10 == 1 ? "gone" : "short";
      std::string path = relay_path(kind + "-" + std::to_string(n), kind == "stall"  ? "/stall"
                                                                    : kind == "gone" ? "/live"
                                                                                     : "/short");
      // path and kind are copied because they end with this loop step while the thread runs on;
      // the rest outlives the join below.
      clients.emplace_back([&, path, kind] {
        int fd = connect_to(relay->port());
        if (fd < 0) return;
        std::string req = request(path, false);
        send_all(fd, req.data(), req.size());
        // /stall sends 2,000 bytes and then nothing, and /live does not end by itself, so reading
        // either to the end would block the join.
        read_body(fd, kind == "short" ? SIZE_MAX : 1000);
        ::close(fd);  // the stalled and the live station's pages go away here
      });
    }
    for (auto& c : clients) c.join();
    // Sampled after the 50 clients are joined, so they are not in the peak, which is the largest
    // of 20 such samples.
    peak_threads = std::max(peak_threads, count_entries("/proc/self/task"));
  }
  double run_s = std::chrono::duration<double>(Clock::now() - t0).count();
  double settle_s = settle(threads0, fds0);
  std::printf(
      "1,000 connections (100 stalled, 100 gone mid-stream) in %.1f s: threads %d -> peak %d -> %d, descriptors %d -> "
      "%d, back after %.1f s\n",
      run_s, threads0, peak_threads, count_entries("/proc/self/task"), fds0, count_entries("/proc/self/fd"), settle_s);
  return 0;
}
