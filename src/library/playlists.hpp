#pragma once
// Playlists: the Playlist record, its loader with the song count, and the
// commands that list, show, create, edit and remove playlists.
#include <cstdint>
#include <optional>
#include <string>

#include "lib/db.hpp"
#include "lib/json.hpp"
#include "library/smart_rules.hpp"

namespace orvanta::commands {
class Registry;
}

namespace orvanta::library {

struct Playlist {
  int64_t id = 0;
  std::string name;
  std::string kind;
  std::optional<std::string> rules;
  std::optional<std::string> meta;
  int64_t song_count = 0;
};

Json playlist_json(const Playlist& p);

// The caller holds the connection's lock. Fails with "Query returned no rows"
// when no playlist has this id.
Playlist load_playlist(db::Connection& conn, int64_t id);

// Reads a rules text for saving: refuses text that does not read, or whose
// translated query the database cannot prepare, with "Invalid rules: {}".
SmartRules validate_rules_for_saving(db::Connection& conn, const std::string& text);

// The database layer's text for a single-row read that found no row.
[[noreturn]] void throw_no_rows();

void register_playlist_commands(commands::Registry& r);

}  // namespace orvanta::library
