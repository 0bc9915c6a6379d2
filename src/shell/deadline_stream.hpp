#pragma once
// A blocking socket whose reads give up at a deadline and whose writes give up
// when the peer takes nothing for too long. Asio's blocking calls ignore
// SO_RCVTIMEO and SO_SNDTIMEO, so each read first polls the native handle, and
// each write sends only what fits without blocking and polls for room in
// between. Meets Beast's synchronous stream requirements; include it only where
// Beast is included already.
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>
#include <cerrno>
#include <chrono>
#include <cstdint>

namespace orvanta::shell {

class DeadlineStream {
 public:
  using Clock = std::chrono::steady_clock;
  using executor_type = boost::asio::ip::tcp::socket::executor_type;

  // `write_waiting_since`, when given, holds since when (Clock ticks) a write has
  // been waiting for the peer to take bytes, 0 while none waits: the server looks
  // at it to tell connections that do not read their answers.
  explicit DeadlineStream(boost::asio::ip::tcp::socket& socket, std::atomic<int64_t>* write_waiting_since = nullptr)
      : socket_(socket), waiting_since_(write_waiting_since) {}

  // Every read until the next call must end by `at`.
  void read_by(Clock::time_point at) {
    deadline_ = at;
    per_read_ = {};
  }
  // Each read may wait at most `wait` for bytes to arrive (and still ends by the
  // time given to read_by).
  void each_read_within(std::chrono::milliseconds wait) { per_read_ = wait; }
  // Each write may wait at most `wait` for the peer to take some bytes.
  void each_write_within(std::chrono::milliseconds wait) { per_write_ = wait; }

  // Whether a write gave up because the peer took nothing for too long.
  bool write_timed_out() const { return write_timed_out_; }

  executor_type get_executor() { return socket_.get_executor(); }

  template <class Buffers>
  size_t read_some(const Buffers& buffers, boost::system::error_code& ec) {
    if (!wait_readable()) {
      ec = boost::asio::error::timed_out;
      return 0;
    }
    return socket_.read_some(buffers, ec);
  }
  template <class Buffers>
  size_t read_some(const Buffers& buffers) {
    boost::system::error_code ec;
    size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }
  template <class Buffers>
  size_t write_some(const Buffers& buffers, boost::system::error_code& ec) {
    iovec parts[kMaxParts];
    size_t count = 0;
    for (auto it = boost::asio::buffer_sequence_begin(buffers);
         it != boost::asio::buffer_sequence_end(buffers) && count < kMaxParts; ++it) {
      boost::asio::const_buffer b(*it);
      if (b.size() == 0) continue;
      parts[count++] = {const_cast<void*>(b.data()), b.size()};
    }
    ec = {};
    if (count == 0) return 0;
    return send_parts(parts, count, ec);
  }
  template <class Buffers>
  size_t write_some(const Buffers& buffers) {
    boost::system::error_code ec;
    size_t n = write_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }

 private:
  static constexpr size_t kMaxParts = 64;

  // Sends what fits now; waits for room (at most per_write_) when nothing fits.
  size_t send_parts(iovec* parts, size_t count, boost::system::error_code& ec) {
    msghdr msg{};
    msg.msg_iov = parts;
    msg.msg_iovlen = count;
    const int fd = socket_.native_handle();
    Clock::time_point until{};
    for (;;) {
      ssize_t n = ::sendmsg(fd, &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n >= 0) {
        set_waiting(0);
        return static_cast<size_t>(n);
      }
      if (errno == EINTR) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        set_waiting(0);
        ec = boost::system::error_code(errno, boost::system::system_category());
        return 0;
      }
      auto now = Clock::now();
      if (until == Clock::time_point{}) {
        until = per_write_.count() > 0 ? now + per_write_ : Clock::time_point::max();
        if (waiting_since_ && waiting_since_->load() == 0) set_waiting(now.time_since_epoch().count());
      }
      if (!wait_for(POLLOUT, until)) {
        set_waiting(0);
        write_timed_out_ = true;
        ec = boost::asio::error::timed_out;
        return 0;
      }
    }
  }

  void set_waiting(int64_t since) {
    if (waiting_since_) waiting_since_->store(since);
  }

  bool wait_readable() {
    Clock::time_point until = deadline_;
    if (per_read_.count() > 0) until = std::min(until, Clock::now() + per_read_);
    return wait_for(POLLIN, until);
  }

  // Polls for `events` until `until`; true when they came (or the socket failed).
  bool wait_for(short events, Clock::time_point until) {
    pollfd p{socket_.native_handle(), events, 0};
    for (;;) {
      auto now = Clock::now();
      long long left = until <= now ? 0 : std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
      int wait = static_cast<int>(std::min<long long>(left, 60'000));
      int r = ::poll(&p, 1, wait);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0 && wait < left) continue;  // a long deadline is waited for in pieces
      return r > 0;
    }
  }

  boost::asio::ip::tcp::socket& socket_;
  std::atomic<int64_t>* waiting_since_;
  Clock::time_point deadline_ = Clock::time_point::max();
  std::chrono::milliseconds per_read_{0};
  std::chrono::milliseconds per_write_{0};
  bool write_timed_out_ = false;
};

}  // namespace orvanta::shell
