/*
 * Asks the sound server one question synchronously by driving libpulse's main loop on the calling
 * thread. default_sink_channel_map connects, runs the loop until the context is ready, sends the
 * sink query and runs the loop again until on_sink_info reports the end of the answer. The
 * callback and the waiting code share a Query on the stack, which needs no lock because callbacks
 * run only inside the loop's dispatch.
 */
#include "audio_layout/pulse_sink.hpp"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>

#include <functional>

namespace orvanta::audio_layout {

namespace {

using Clock = std::chrono::steady_clock;

struct Query {
  bool done = false;
  std::optional<std::vector<pa_channel_position_t>> positions;
};

// Called once with the sink and again to mark the end of the list. Only the end sets done; after
// an error positions stays empty, so the query ends at once with nullopt.
void on_sink_info(pa_context*, const pa_sink_info* info, int eol, void* userdata) {
  auto* q = static_cast<Query*>(userdata);
  if (eol != 0 || !info) {
    q->done = true;  // end of list, or an error (eol < 0)
    return;
  }
  std::vector<pa_channel_position_t> positions;
  for (unsigned i = 0; i < info->channel_map.channels && i < PA_CHANNELS_MAX; ++i)
    positions.push_back(info->channel_map.map[i]);
  q->positions = std::move(positions);
}

// Owns the main loop and the context for one query.
class Session {
 public:
  Session() {
    loop_ = pa_mainloop_new();
    if (loop_) ctx_ = pa_context_new(pa_mainloop_get_api(loop_), "Orvanta");
  }
  // The context uses the loop's API, so it is disconnected and released before the loop is freed.
  // Either may be null after a failed constructor.
  ~Session() {
    if (ctx_) {
      pa_context_disconnect(ctx_);
      pa_context_unref(ctx_);
    }
    if (loop_) pa_mainloop_free(loop_);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  pa_context* context() const { return ctx_; }

  // Success means only that connecting has begun; the context becomes ready while run_until turns
  // the loop. A null context covers both failures of the constructor.
  bool connect() { return ctx_ && pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0; }

  // Runs the loop until `ready` holds; false on a time-out, a loop error or a
  // context that failed or ended.
  bool run_until(const std::function<bool()>& ready, Clock::time_point deadline) {
    while (!ready()) {
      pa_context_state_t st = pa_context_get_state(ctx_);
      // Without this test a refused connection would be waited on until the deadline.
      if (st == PA_CONTEXT_FAILED || st == PA_CONTEXT_TERMINATED) return false;
      auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      // The wait is in microseconds, so 1000 ms passes 1,000,000; an int holds about 35 minutes.
      // It is worked out anew each round, so frequent events cannot extend the deadline.
      if (pa_mainloop_prepare(loop_, static_cast<int>(left)) < 0) return false;
      if (pa_mainloop_poll(loop_) < 0) return false;
      if (pa_mainloop_dispatch(loop_) < 0) return false;
    }
    return true;
  }

 private:
  pa_mainloop* loop_ = nullptr;
  pa_context* ctx_ = nullptr;
};

}  // namespace

std::optional<std::vector<pa_channel_position_t>> default_sink_channel_map(std::chrono::milliseconds timeout) {
  Session s;
  if (!s.connect()) return std::nullopt;
  pa_context* ctx = s.context();
  bool connected = s.run_until([ctx] { return pa_context_get_state(ctx) == PA_CONTEXT_READY; }, Clock::now() + timeout);
  if (!connected) return std::nullopt;

  Query q;
  pa_operation* op = pa_context_get_sink_info_by_name(ctx, "@DEFAULT_SINK@", on_sink_info, &q);
  if (!op) return std::nullopt;
  bool answered = s.run_until([&q] { return q.done; }, Clock::now() + timeout);
  // The cancelled operation no longer calls back. That matters because q is destroyed before s,
  // whose destructor still disconnects the context.
  if (!answered) pa_operation_cancel(op);
  pa_operation_unref(op);
  if (!answered) return std::nullopt;
  return q.positions;
}

}  // namespace orvanta::audio_layout
