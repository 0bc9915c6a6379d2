#include "library/song_order.hpp"

namespace orvanta::library {

std::string song_order_clause(const std::string& sort, bool desc) {
  const std::string d = desc ? "DESC" : "ASC";
  if (sort == "artist") return "s.artist COLLATE NOCASE " + d + ", al.name COLLATE NOCASE, s.disc_number, s.track_number";
  if (sort == "album") return "al.name COLLATE NOCASE " + d + ", s.disc_number, s.track_number";
  if (sort == "date_added") return "s.date_added " + d + ", s.id " + d;
  if (sort == "play_count") return "s.play_count " + d + ", s.last_played " + d;
  if (sort == "duration") return "s.duration " + d;
  if (sort == "year") return "s.year " + d + ", al.name COLLATE NOCASE, s.disc_number, s.track_number";
  return "s.title COLLATE NOCASE " + d;
}

}  // namespace orvanta::library
