/*
 * Runs an export on a background thread. start_export hands run_export to the app's jobs;
 * run_export calls copy_songs and turns its outcome into one closing event. copy_songs makes the
 * folder, picks the names and checks the free space before it copies anything, then takes the
 * songs in order. One song's failure is noted in the summary and the rest go on, while a
 * JobFailure ends the job. The caller claims `running` beforehand and the code here gives it back;
 * `cancel` is read between songs.
 */
#include "export/export_job.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <atomic>
#include <cerrno>
#include <iostream>
#include <set>
#include <system_error>
#include <utility>

#include "export/file_copy.hpp"
#include "export/file_names.hpp"
#include "lib/app_error.hpp"
#include "lib/app_state.hpp"
#include "lib/events.hpp"
#include "lib/file_write.hpp"
#include "lib/json.hpp"
#include "lib/text.hpp"

namespace orvanta::exports {

namespace fs = std::filesystem;

namespace {

using FileId = std::pair<dev_t, ino_t>;

// A failure that ends the job with export-error.
struct JobFailure {
  std::string message;
};

// The content of export-finished. Unless the job was cancelled, copied, skipped and the entries of
// failed add up to the number of songs.
struct Summary {
  uint64_t copied = 0;
  uint64_t skipped = 0;
  Json failed = Json::array();
  bool cancelled = false;
  std::string folder;
  std::optional<std::string> volume;
};

std::optional<struct stat> stat_of(const fs::path& p) {
  struct stat st {};
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  return st;
}

// Both exist (links followed) with the same size: the song is there already.
bool already_there(const std::optional<struct stat>& source, const fs::path& target) {
  // A source that can't be examined goes on to the copy, whose error then lands in the summary.
  if (!source) return false;
  auto t = stat_of(target);
  return t && t->st_size == source->st_size;
}

// `done` counts the songs dealt with before `current`: three songs give 0, 1 and 2 of 3, then
// run_export sends 3 of 3 with an empty title.
void emit_progress(AppState& app, uint64_t done, uint64_t total, const std::string& current) {
  Json p = Json::object();
  p["done"] = done;
  p["total"] = total;
  p["current"] = current;
  emit_quietly(app.events(), "export-progress", p);
}

// Whether replacing the entry at `target` would lose a song: one of this job's
// sources, or any song of the library, even when the export folder lies inside
// a library folder.
bool holds_a_song(AppState& app, const fs::path& target, const std::set<FileId>& sources) {
  // The entry itself is examined, not what a link points to. A hard link to a source has the same
  // device and inode, so it counts as that source.
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0) return false;
  if (sources.count({st.st_dev, st.st_ino})) return true;
  std::error_code ec;
  fs::path real = fs::weakly_canonical(target, ec);
  // Locked for this one query, not while the song is copied. The path is looked up both as built
  // and with links resolved, since a library row may hold either form.
  auto conn = app.db.lock();
  auto q = conn->prepare("SELECT 1 FROM songs WHERE path IN (?1, ?2) LIMIT 1");
  q.bind_values(target.string(), ec ? target.string() : real.string());
  return q.step();
}

Json summary_json(const Summary& s) {
  Json j = Json::object();
  j["copied"] = s.copied;
  j["skipped"] = s.skipped;
  j["failed"] = s.failed;
  j["cancelled"] = s.cancelled;
  j["folder"] = s.folder;
  j["volume"] = s.volume ? Json(*s.volume) : Json(nullptr);
  return j;
}

Summary copy_songs(AppState& app, const std::vector<library::ExportEntry>& songs, const std::string& name,
                   const fs::path& destination, fs::path& folder_out) {
  // Makes one folder directly under the destination whatever the name holds: "a/b" gives "a_b" and
  // ".." gives "Untitled".
  const std::string folder_name = sanitize_file_name(name);
  const fs::path folder = destination / folder_name;
  folder_out = folder;
  std::error_code ec;
  fs::create_directories(folder, ec);
  // A folder that exists already is no error, so an export can be repeated into it.
  if (ec || !fs::is_directory(folder)) {
    std::string why = ec ? AppError::io(ec).text() : AppError::io(ENOTDIR).text();
    throw JobFailure{"Can't create " + text::valid_utf8(folder.string()) + ": " + why};
  }

  const std::vector<std::string> names = export_file_names(songs);
  const size_t n = songs.size();
  std::vector<std::optional<struct stat>> sources(n);
  std::set<FileId> source_ids;
  uint64_t needed = 0;
  for (size_t i = 0; i < n; ++i) {
    sources[i] = stat_of(songs[i].path);
    if (!sources[i]) continue;
    source_ids.insert({sources[i]->st_dev, sources[i]->st_ino});
    // Songs already there need no room. An old target of another size earns no credit, because it
    // stays on the drive until the finished partial file is renamed over it.
    if (!already_there(sources[i], folder / names[i])) needed += static_cast<uint64_t>(sources[i]->st_size);
  }

  auto volume = removable_volume(destination);
  struct statvfs vfs {};
  // When the system can't tell the free space, the copy is tried anyway. Blocks times block size
  // gives bytes: 1000 blocks of 4096 are 4,096,000, shown as "4 MB".
  if (::statvfs(folder.c_str(), &vfs) == 0) {
    uint64_t free_bytes = static_cast<uint64_t>(vfs.f_bavail) * static_cast<uint64_t>(vfs.f_frsize);
    if (needed > free_bytes) {
      std::string place = volume ? volume->name : text::valid_utf8(destination.string());
      throw JobFailure{"Not enough space on " + place + ": needs " + size_text(needed) + ", " + size_text(free_bytes) +
                       " free"};
    }
  }

  JobState& job = export_job(app);
  Summary s;
  s.folder = text::valid_utf8(folder.string());
  if (volume) s.volume = volume->name;
  for (size_t i = 0; i < n; ++i) {
    // Looked at between songs only; the song being copied is finished first.
    if (job.cancel.load(std::memory_order_acquire) || app.jobs.stop_requested()) {
      s.cancelled = true;
      break;
    }
    emit_progress(app, i, n, songs[i].title);
    const fs::path target = folder / names[i];
    if (already_there(sources[i], target)) {
      ++s.skipped;
      continue;
    }
    // Kept in the same folder so that the rename stays on one filesystem and replaces the target
    // in one step. Until then an older target stays whole.
    const fs::path partial = folder / ("." + names[i] + ".partial");
    try {
      if (holds_a_song(app, target, source_ids)) throw AppError::msg("A song of your library is in the way");
      copy_file_fast(songs[i].path, partial);
      fs::rename(partial, target);
      ++s.copied;
    } catch (const std::exception& e) {
      fs::remove(partial, ec);
      std::string error = e.what();
      // The exception's own text also carries paths, so the text is built from its code alone.
      if (auto* fe = dynamic_cast<const fs::filesystem_error*>(&e)) error = AppError::io(fe->code()).text();
      Json f = Json::object();
      f["file"] = names[i];
      f["error"] = error;
      s.failed.push_back(std::move(f));
    }
  }

  // A cancelled job keeps the songs copied so far but writes no playlist.
  if (!s.cancelled) {
    try {
      write_file_replacing(folder / (folder_name + ".m3u"), write_m3u(songs, names));
    } catch (const AppError& e) {
      throw JobFailure{e.text()};
    }
  }
  return s;
}

}  // namespace

void run_export(AppState& app, const std::vector<library::ExportEntry>& songs, const std::string& name,
                const fs::path& destination) {
  std::string message;
  try {
    fs::path folder;
    Summary s = copy_songs(app, songs, name, destination, folder);
    emit_progress(app, songs.size(), songs.size(), "");
    export_job(app).running.store(false, std::memory_order_release);
    *app.last_export.lock() = folder;
    emit_quietly(app.events(), "export-finished", summary_json(s));
    return;
  } catch (const JobFailure& f) {
    message = f.message;
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
    message = "The export stopped unexpectedly";
  }
  // Cleared before the event, so a page that answers export-error with a new export isn't told
  // that one is already running.
  export_job(app).running.store(false, std::memory_order_release);
  emit_quietly(app.events(), "export-error", Json(message));
}

namespace {
std::atomic<bool> g_thread_start_fails{false};
}

void set_thread_start_fault_for_tests(bool fail) { g_thread_start_fails.store(fail); }

JobState& export_job(AppState& app) { return app.jobs.state(kExportJob); }

void start_export(AppState& app, std::vector<library::ExportEntry> songs, std::string name, fs::path destination) {
  JobState& job = export_job(app);
  try {
    if (g_thread_start_fails.load()) throw std::system_error(EAGAIN, std::generic_category());
    // The closure owns the songs and names but only refers to the app and its job state. Both
    // outlive the thread, because AppState's destructor waits for the jobs.
    bool started = app.jobs.start([&app, &job, songs = std::move(songs), name = std::move(name),
                                   destination = std::move(destination)](std::stop_token) {
      try {
        run_export(app, songs, name, destination);
      } catch (...) {
        // Reached when run_export's own closing steps throw. A flag left set would refuse every
        // later export.
        job.running.store(false, std::memory_order_release);
        std::cerr << "export: the job ended unexpectedly\n";
      }
    });
    // The program is on its way out: nothing is exported.
    if (!started) job.running.store(false, std::memory_order_release);
  } catch (const std::system_error& e) {
    job.running.store(false, std::memory_order_release);
    throw AppError::io(e.code());
  }
}

}  // namespace orvanta::exports
