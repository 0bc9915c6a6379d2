#pragma once
// A test app with library folders and helpers to run scans and read songs.
#include <chrono>
#include <string>
#include <vector>

#include "lib/settings.hpp"
#include "loudness/loudness_job.hpp"
#include "scan_fixtures.hpp"
#include "scanner/scan_job.hpp"
#include "support/test_support.hpp"

namespace orvanta::test {

class ScanApp : public TestApp {
 public:
  // The loudness analysis stays out of the way unless a test asks for it.
  explicit ScanApp(bool loudness = false) {
    if (!loudness) loudness::loudness_job(state()).running = true;
  }
  ~ScanApp() { state().jobs.wait_idle(std::chrono::seconds(20)); }

  void set_folders(const std::vector<std::string>& folders) {
    auto conn = state().db.lock();
    save_library_folders(*conn, folders);
  }
  // Starts a scan and waits for its thread (and what it started) to end.
  void scan() {
    scanner::start_library_scan(state());
    wait();
  }
  void wait() { ASSERT_TRUE(state().jobs.wait_idle(std::chrono::seconds(20))); }

  int64_t count(const std::string& sql) {
    auto conn = state().db.lock();
    auto st = conn->prepare(sql);
    st.step();
    return st.get_i64(0);
  }
  std::vector<Json> payloads(const std::string& event) {
    std::vector<Json> out;
    for (auto& e : events().events()) {
      if (e.name == event) out.push_back(e.payload);
    }
    return out;
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (auto& e : events().events()) out.push_back(e.name);
    return out;
  }
  Json last(const std::string& event) {
    auto p = payloads(event);
    return p.empty() ? Json() : p.back();
  }
};

inline Json summary(int64_t added, int64_t updated, int64_t missing, int64_t removed, int64_t total) {
  return Json::parse(R"({"added":)" + std::to_string(added) + R"(,"updated":)" + std::to_string(updated) +
                     R"(,"missing":)" + std::to_string(missing) + R"(,"removed":)" + std::to_string(removed) +
                     R"(,"total":)" + std::to_string(total) + "}");
}

inline Json progress(const char* phase, int64_t processed, int64_t total) {
  Json j = Json::object();
  j["phase"] = phase;
  j["processed"] = processed;
  j["total"] = total;
  return j;
}

}  // namespace orvanta::test
