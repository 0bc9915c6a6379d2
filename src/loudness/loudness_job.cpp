/*
 * Finds present songs whose loudness_state is 0, measures them on two threads and writes each
 * result back as state 1 with its figures or state 2 for a failure. run_loudness_analysis owns the
 * loop on a database connection of its own: the measuring threads fill only their slots of the
 * result vector, and the SQL stays on the job's thread. start_loudness_analysis runs it with the
 * real measuring function and clears `running` again should anything escape.
 */
#include "loudness/loudness_job.hpp"

#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "lib/app_state.hpp"
#include "lib/database.hpp"
#include "lib/events.hpp"
#include "lib/heap.hpp"
#include "loudness/loudness_run.hpp"
#include "loudness/measure.hpp"

namespace orvanta::loudness {

JobState& loudness_job(AppState& state) { return state.jobs.state(kLoudnessJob); }

void emit_loudness_progress(AppState& state, int64_t done, int64_t total) {
  Json p = Json::object();
  p["done"] = done;
  p["total"] = total;
  emit_quietly(state.events(), "loudness-progress", p);
}

void run_loudness_analysis(AppState& state, const MeasureFn& measure) {
  std::string error;
  try {
    db::Connection conn = open_database(state.db_path.string());
    int64_t total = 0;
    {
      auto count = conn.prepare("SELECT COUNT(*) FROM songs WHERE loudness_state = ?1 AND missing = 0");
      count.bind_values(0);
      count.step();
      total = count.get_i64(0);
    }
    if (total > 0) {
      tbb::task_arena pool(2, 1);  // exactly two measuring threads, the job's thread among them
      emit_loudness_progress(state, 0, total);
      int64_t done = 0;
      // Batches follow on from the last id taken, so the never-measured rows
      // that are skipped (missing songs) are walked once over the whole job
      // instead of once per batch. When the end is reached, one more look from
      // the start takes any song that became due behind the cursor meanwhile.
      int64_t after = 0;
      const std::stop_token stop = state.jobs.stop_token();
      while (!stop.stop_requested()) {
        std::vector<std::pair<int64_t, std::string>> batch;
        {
          auto next = conn.cached(
              "SELECT id, path FROM songs WHERE loudness_state = ?1 AND id > ?3 AND missing = 0 ORDER BY id LIMIT ?2");
          next.bind_values(0, 16, after);
          while (next.step()) batch.emplace_back(next.get_i64(0), next.get_text(1));
        }
        if (batch.empty()) {
          // A batch that is empty right from id 0 means nothing is due, which ends the job. With
          // ids 5 and 9 pending, the first look takes both and sets `after` to 9, the second finds
          // nothing and resets it to 0, the third finds nothing and breaks.
          if (after == 0) break;
          after = 0;
          continue;
        }
        after = batch.back().first;
        // Each slot starts as an empty failure text, since a default variant would hold a Measured
        // of zeros.
        std::vector<MeasureResult> results(batch.size(), MeasureResult(std::string()));
        pool.execute([&] {
          tbb::parallel_for(
              tbb::blocked_range<size_t>(0, batch.size(), 1),
              [&](const tbb::blocked_range<size_t>& r) {
                for (size_t i = r.begin(); i != r.end(); ++i) {
                  if (stop.stop_requested()) return;
                  try {
                    results[i] = measure(batch[i].second);
                  } catch (const std::exception& e) {
                    results[i] = std::string(e.what());
                  } catch (...) {
                    results[i] = std::string("measuring failed");
                  }
                }
              },
              tbb::simple_partitioner());
        });
        // A stop request is never withdrawn, so if a worker returned early on it, this check sees
        // it too and the unmeasured slots aren't stored as failures.
        if (stop.stop_requested()) break;
        {
          // Written before the next query: rows left at 0 would be taken again by the look from
          // the start.
          db::Transaction tx(conn);
          for (size_t i = 0; i < batch.size(); ++i) {
            if (const auto* m = std::get_if<Measured>(&results[i])) {
              conn.cached("UPDATE songs SET loudness = ?1, peak = ?2, loudness_state = ?3 WHERE id = ?4")
                  .bind_values(m->loudness, m->peak, 1, batch[i].first)
                  .exec();
            } else {
              conn.cached("UPDATE songs SET loudness_state = ?1 WHERE id = ?2").bind_values(2, batch[i].first).exec();
            }
          }
          tx.commit();
        }
        done += static_cast<int64_t>(batch.size());
        // Songs that became due after the count can push `done` past `total`: with 20 counted and
        // 32 measured, 20 of 20 is sent.
        emit_loudness_progress(state, std::min(done, total), total);
      }
    }
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown failure";
  }
  // Cleared before the event, so a page asking loudness_status on hearing it finds the run over.
  loudness_job(state).running.store(false, std::memory_order_release);
  if (!error.empty()) std::fprintf(stderr, "loudness: %s\n", error.c_str());
  emit_quietly(state.events(), "loudness-finished", nullptr);
}

void start_loudness_analysis(AppState& state) {
  try {
    run_loudness_analysis(state, measure_loudness);
  } catch (...) {
    loudness_job(state).running.store(false, std::memory_order_release);
  }
  // The decoders' buffers, freed on the pool's threads.
  heap::give_back_beyond(heap::kJobSlack);
}

}  // namespace orvanta::loudness
