#include "scanner/song_refresh.hpp"

#include <filesystem>

#include "lib/app_state.hpp"
#include "lib/db.hpp"
#include "lib/settings.hpp"
#include "library/upsert.hpp"
#include "scanner/file_reader.hpp"
#include "scanner/ingest.hpp"

namespace fs = std::filesystem;

namespace orvanta::scanner {

void refresh_songs(AppState& state, const std::vector<std::pair<int64_t, std::string>>& songs) {
  if (songs.empty()) return;
  std::vector<std::string> folders = read_library_folders(state);
  ArtworkContext ctx(state.artwork_dir);
  // The files are read before the database is locked: no file work under the lock.
  std::vector<library::ScannedSong> records;
  records.reserve(songs.size());
  for (const auto& [id, path] : songs)
    records.push_back(read_audio_file(path, library_folder_for(folders, fs::path(path)), ctx));

  auto conn = state.db.lock();
  {
    db::WriteTransaction tx(*conn);  // reads, then writes: the write lock is taken first
    for (size_t i = 0; i < songs.size(); ++i) library::upsert_song(*conn, songs[i].second, records[i], songs[i].first);
    tx.commit();
  }
  run_library_cleanup(*conn);
}

}  // namespace orvanta::scanner
