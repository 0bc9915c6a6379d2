#pragma once
// A blocking socket whose reads give up at a deadline. Asio's blocking reads
// ignore SO_RCVTIMEO, so each read first polls the native handle. Writes pass
// through. Meets Beast's synchronous stream requirements; include it only where
// Beast is included already.
#include <poll.h>

#include <algorithm>
#include <boost/asio/error.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>
#include <cerrno>
#include <chrono>

namespace orvanta::shell {

class DeadlineStream {
 public:
  using Clock = std::chrono::steady_clock;
  using executor_type = boost::asio::ip::tcp::socket::executor_type;

  explicit DeadlineStream(boost::asio::ip::tcp::socket& socket) : socket_(socket) {}

  // Every read until the next call must end by `at`.
  void read_by(Clock::time_point at) {
    deadline_ = at;
    per_read_ = {};
  }
  // Each read may wait at most `wait` for bytes to arrive.
  void each_read_within(std::chrono::milliseconds wait) { per_read_ = wait; }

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
    return socket_.write_some(buffers, ec);
  }
  template <class Buffers>
  size_t write_some(const Buffers& buffers) {
    return socket_.write_some(buffers);
  }

 private:
  bool wait_readable() {
    Clock::time_point until = per_read_.count() > 0 ? Clock::now() + per_read_ : deadline_;
    pollfd p{socket_.native_handle(), POLLIN, 0};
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
  Clock::time_point deadline_ = Clock::time_point::max();
  std::chrono::milliseconds per_read_{0};
};

}  // namespace orvanta::shell
