/*
 * Gives tests a throwaway folder, a recorder of emitted events and an application state over a
 * freshly migrated database, and runs commands against that state by name. Recorded events sit
 * behind a mutex, and each new one wakes the threads waiting for a count.
 */
#include "support/test_support.hpp"

#include <fstream>
#include <random>
#include <sstream>

#include "app/command_table.hpp"
#include "lib/commands.hpp"
#include "lib/database.hpp"
#include "lib/file_scope.hpp"

namespace fs = std::filesystem;

namespace orvanta::test {

TempDir::TempDir() {
  std::random_device rd;
  for (;;) {
    path_ = fs::temp_directory_path() / ("orvanta-test-" + std::to_string(rd()));
    // False means the folder already exists, so another random name is tried and two tests never
    // share one.
    if (fs::create_directory(path_)) break;
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::string nested_arrays(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

void write_file(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the function returns.
  std::ofstream(p, std::ios::binary) << content;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void RecordingEvents::emit_all(const std::string& event, const Json& payload) {
  // Runs before the lock is taken, so a hook that holds this thread does not block others from
  // emitting or reading events.
  if (before_record) before_record(event, payload);
  std::lock_guard lk(m_);
  events_.push_back({"", event, payload});
  cv_.notify_all();
}
void RecordingEvents::emit_to(const std::string& label, const std::string& event, const Json& payload) {
  if (before_record) before_record(event, payload);
  std::lock_guard lk(m_);
  events_.push_back({label, event, payload});
  cv_.notify_all();
}
std::vector<RecordingEvents::Event> RecordingEvents::events() const {
  std::lock_guard lk(m_);
  return events_;
}
// The caller must already hold m_; it is not recursive, so locking here would deadlock wait_for's
// predicate.
size_t RecordingEvents::count_locked(const std::string& name) const {
  size_t n = 0;
  for (auto& e : events_) n += e.name == name;
  return n;
}
size_t RecordingEvents::count(const std::string& name) const {
  std::lock_guard lk(m_);
  return count_locked(name);
}
bool RecordingEvents::wait_for(const std::string& name, size_t n, std::chrono::milliseconds limit) {
  std::unique_lock lk(m_);
  // The predicate is checked before sleeping, so events emitted earlier count too.
  return cv_.wait_for(lk, limit, [&] { return count_locked(name) >= n; });
}
void RecordingEvents::clear() {
  std::lock_guard lk(m_);
  events_.clear();
}

std::unique_ptr<AppState> fresh_app_state(const fs::path& dir, const Services& services) {
  fs::path data = dir / "data";
  fs::path artwork = dir / "cache" / "artwork";
  fs::create_directories(data);
  fs::create_directories(artwork);
  db::Connection conn = open_database((data / "library.db").string());
  migrate_database(conn);
  return std::make_unique<AppState>(data / "library.db", artwork, std::move(conn), services);
}

TestApp::TestApp() {
  scope_ = std::make_unique<FileScope>();
  // The services are raw pointers to members of this object. state_ is declared last and so
  // destroyed first, while they and the folder still exist.
  state_ = fresh_app_state(dir_.path(), Services{&events_, &platform_, scope_.get()});
}

TestApp::~TestApp() = default;

std::pair<bool, Json> TestApp::call(const std::string& name, const Json& args) {
  const commands::CommandDef* def = commands::registry().find(name);
  if (!def) return {false, commands::not_found(name)};
  commands::Call c{name, &args, "main", state_.get()};
  auto out = commands::run_command(*def, c);
  return {out.ok, out.json()};
}

std::pair<bool, std::string> TestApp::call_text(const std::string& name, const Json& args) {
  const commands::CommandDef* def = commands::registry().find(name);
  if (!def) return {false, dump_json(commands::not_found(name))};
  commands::Call c{name, &args, "main", state_.get()};
  auto out = commands::run_command(*def, c);
  // Braced initialisers are evaluated left to right, so ok is read before out is moved from.
  return {out.ok, std::move(out).dump()};
}

}  // namespace orvanta::test
