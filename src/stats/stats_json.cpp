/*
 * Turns computed statistics into one JSON object without touching the database. Lists keep the
 * order they arrive in, so any ranking must already be done.
 */
#include <cmath>

#include "stats/listening_stats.hpp"

// The statistics as the page reads them.
namespace orvanta::stats {

Json listening_stats_json(const ListeningStats& s) {
  // JSON has no NaN or infinity, so a non-finite number goes out as null.
  auto number = [](double d) { return std::isfinite(d) ? Json(d) : Json(nullptr); };
  auto items = [](const std::vector<TopItem>& list) {
    Json a = Json::array();
    for (const TopItem& i : list) {
      Json j = Json::object();
      j["id"] = i.id;
      j["name"] = i.name;
      j["plays"] = i.plays;
      // The key is present even without a cover, with null as its value.
      j["artworkPath"] = i.artwork_path ? Json(*i.artwork_path) : Json(nullptr);
      a.push_back(std::move(j));
    }
    return a;
  };
  Json out = Json::object();
  out["period"] = s.period;
  out["plays"] = s.plays;
  out["seconds"] = number(s.seconds);
  out["songs"] = s.songs;
  out["activeDays"] = s.active_days;
  out["bucket"] = s.bucket;
  Json timeline = Json::array();
  for (const TimelinePoint& p : s.timeline) {
    Json j = Json::object();
    j["label"] = p.label;
    j["plays"] = p.plays;
    j["seconds"] = number(p.seconds);
    timeline.push_back(std::move(j));
  }
  out["timeline"] = std::move(timeline);
  Json top_songs = Json::array();
  // The count sits beside the song's own object rather than inside it, so song_json's keys stay
  // untouched.
  for (const auto& [song, plays] : s.top_songs) {
    Json j = Json::object();
    j["song"] = library::song_json(song);
    j["plays"] = plays;
    top_songs.push_back(std::move(j));
  }
  out["topSongs"] = std::move(top_songs);
  out["topArtists"] = items(s.top_artists);
  out["topComposers"] = items(s.top_composers);
  out["topAlbums"] = items(s.top_albums);
  Json heat = Json::array();
  // Copies each row into a vector, so the heatmap becomes an array of arrays.
  for (const auto& row : s.heatmap) heat.push_back(Json(std::vector<int64_t>(row.begin(), row.end())));
  out["heatmap"] = std::move(heat);
  out["forgotten"] = library::songs_json(s.forgotten);
  return out;
}

}  // namespace orvanta::stats
