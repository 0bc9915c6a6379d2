/*
 * Answers the page's loudness_status command with how many present songs the analysis has settled,
 * how many there are, and whether a run is under way.
 */
#include "loudness/loudness_commands.hpp"

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "loudness/loudness_job.hpp"

namespace orvanta::loudness {

Json loudness_status(AppState& state) {
  int64_t measured = 0, total = 0;
  {
    auto conn = state.db.lock();
    // Any state but 0 counts, so failed songs (2) do too; SUM over no rows is NULL, hence the
    // COALESCE.
    auto st = conn->prepare("SELECT COALESCE(SUM(loudness_state <> 0), 0), COUNT(*) FROM songs WHERE missing = 0");
    st.step();
    measured = st.i64_or(0, 0);
    total = st.i64_or(1, 0);
  }
  Json j = Json::object();
  j["measured"] = measured;
  j["total"] = total;
  j["running"] = loudness_job(state).running.load(std::memory_order_acquire);
  return j;
}

void register_loudness_commands(commands::Registry& r) {
  r.add("loudness_status", [](commands::Call& c) -> Json { return loudness_status(c.app()); });
}

}  // namespace orvanta::loudness
