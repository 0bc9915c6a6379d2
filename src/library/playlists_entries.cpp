/*
 * Reads and changes the rows of playlist_songs for one list at a time. Each command reads its
 * arguments first, then takes the database lock and calls one function here, which makes its
 * changes in a single transaction. List order is computed by playlist_entries from side, position
 * and the song's missing flag, so removing and moving work on that order and write it back through
 * renumber_entries. Adding appends after the highest position, and arranging numbers each side
 * from 0; both fit because side sorts before position.
 */
#include "library/playlists_entries.hpp"

#include <optional>

#include "lib/app_state.hpp"
#include "lib/commands.hpp"
#include "lib/json_input.hpp"
#include "lib/user_labels.hpp"
#include "library/mixtape_sides.hpp"
#include "library/playlists.hpp"

namespace orvanta::library {

// The join drops an entry whose song has no row in songs. The entry id comes last in the sort so
// that equal positions still give a fixed order.
std::vector<EntryPosition> playlist_entries(db::Connection& conn, int64_t playlist_id) {
  auto st = conn.prepare(
      "SELECT ps.id, ps.position FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id\n"
      "         WHERE ps.playlist_id = ?1 ORDER BY s.missing, ps.side, ps.position, ps.id");
  st.bind_values(playlist_id);
  std::vector<EntryPosition> out;
  while (st.step()) out.push_back({st.get_i64(0), st.get_i64(1)});
  return out;
}

std::vector<int64_t> playlist_entry_ids(db::Connection& conn, int64_t playlist_id) {
  std::vector<int64_t> ids;
  for (const EntryPosition& e : playlist_entries(conn, playlist_id)) ids.push_back(e.id);
  return ids;
}

// Positions run over the whole list, not per side, and missing songs' entries get the highest ones
// when `ordered` comes from playlist_entries. With positions 0, 1, 3 only the last row is written,
// to 2.
void renumber_entries(db::Connection& conn, int64_t playlist_id, const std::vector<EntryPosition>& ordered) {
  auto st = conn.prepare("UPDATE playlist_songs SET position = ?1 WHERE id = ?2 AND playlist_id = ?3");
  for (size_t i = 0; i < ordered.size(); ++i) {
    const auto index = static_cast<int64_t>(i);
    if (ordered[i].position == index) continue;
    // SQLite takes new values only on a statement that has been reset.
    st.reset();
    st.bind_values(index, ordered[i].id, playlist_id).exec();
  }
}

double side_duration(db::Connection& conn, int64_t playlist_id, const std::string& side) {
  auto st = conn.prepare(
      "SELECT COALESCE(SUM(s.duration), 0) FROM playlist_songs ps JOIN songs s ON s.id = ps.song_id\n"
      "             WHERE ps.playlist_id = ?1 AND ps.side = ?2");
  st.bind_values(playlist_id, side);
  // An aggregate without GROUP BY gives one row even for an empty side, and COALESCE turns its
  // null sum into 0.
  st.step();
  return st.get_f64(0);
}

namespace {

// A song without a row, or whose read throws an AppError, counts as 0 seconds, so choosing a side
// does not stop the adding.
double song_length_or_zero(db::Connection& conn, int64_t song_id) {
  try {
    auto st = conn.prepare("SELECT duration FROM songs WHERE id = ?1");
    st.bind_values(song_id);
    if (!st.step()) return 0.0;
    return st.get_f64(0);
  } catch (const AppError&) {
    return 0.0;
  }
}

// Appends the songs in the order given; a song id given twice makes two entries. An unknown
// playlist fails before anything is inserted.
void playlist_add(db::Connection& conn, int64_t playlist_id, const std::vector<int64_t>& song_ids,
                  const std::optional<std::string>& side) {
  db::WriteTransaction tx(conn);
  std::string kind;
  std::optional<std::string> meta;
  {
    auto st = conn.prepare("SELECT kind, meta FROM playlists WHERE id = ?1");
    st.bind_values(playlist_id);
    if (!st.step()) throw_no_rows();
    kind = st.get_text(0);
    meta = st.opt_text(1);
  }
  const double capacity = side_capacity(meta);
  // An empty list gives -1, so its first song lands at 0; with a highest position of 4, two songs
  // get 5 and 6, whatever their sides.
  int64_t position = -1;
  {
    auto st = conn.prepare("SELECT COALESCE(MAX(position), -1) FROM playlist_songs WHERE playlist_id = ?1");
    st.bind_values(playlist_id);
    st.step();
    position = st.get_i64(0);
  }
  const bool automatic = !side && kind == "mixtape";
  // Side totals as they stand, kept up to date as this call adds songs.
  double side_a = 0, side_b = 0;
  if (automatic) {
    side_a = side_duration(conn, playlist_id, "A");
    side_b = side_duration(conn, playlist_id, "B");
  }
  auto insert =
      conn.prepare("INSERT INTO playlist_songs (playlist_id, song_id, position, side) VALUES (?1, ?2, ?3, ?4)");
  for (int64_t song_id : song_ids) {
    // Stays "A" for a list that is not a mixtape when no side is given.
    std::string chosen = "A";
    if (side) {
      chosen = requested_side(*side);
    } else if (automatic) {
      // The length is added to the chosen side's total below, so the next song of this call is
      // weighed against it and not against the totals read at the start.
      double length = song_length_or_zero(conn, song_id);
      chosen = automatic_side(side_a, side_b, length, capacity);
      (chosen == "A" ? side_a : side_b) += length;
    }
    ++position;
    insert.reset();
    insert.bind_values(playlist_id, song_id, position, chosen).exec();
  }
  tx.commit();
}

// An entry id of another list, or one given twice, deletes nothing further. The gaps are closed in
// the same transaction.
void playlist_remove(db::Connection& conn, int64_t playlist_id, const std::vector<int64_t>& entry_ids) {
  db::Transaction tx(conn);
  auto del = conn.prepare("DELETE FROM playlist_songs WHERE id = ?1 AND playlist_id = ?2");
  for (int64_t id : entry_ids) {
    del.reset();
    del.bind_values(id, playlist_id).exec();
  }
  renumber_entries(conn, playlist_id, playlist_entries(conn, playlist_id));
  tx.commit();
}

// `from` and `to` are indexes in playlist_entries order, `to` counted after the entry is taken
// out: moving 0 to 2 in a, b, c, d gives b, c, a, d. The side is not changed, so a mixtape entry
// still sorts within its own side.
void playlist_move(db::Connection& conn, int64_t playlist_id, uint64_t from, uint64_t to) {
  db::WriteTransaction tx(conn);
  std::vector<EntryPosition> list = playlist_entries(conn, playlist_id);
  if (move_in_list(list, from, to)) renumber_entries(conn, playlist_id, list);
  tx.commit();
}

// Side A of 7, 9 and side B of 4 give 7 position 0, 9 position 1 and 4 position 0. Entries named
// in neither list keep their side and position.
void mixtape_arrange(db::Connection& conn, int64_t playlist_id, const std::vector<int64_t>& side_a,
                     const std::vector<int64_t>& side_b) {
  db::Transaction tx(conn);
  auto st = conn.prepare("UPDATE playlist_songs SET side = ?1, position = ?2 WHERE id = ?3 AND playlist_id = ?4");
  auto place = [&](const char* side, const std::vector<int64_t>& ids) {
    for (size_t i = 0; i < ids.size(); ++i) {
      st.reset();
      st.bind_values(side, static_cast<int64_t>(i), ids[i], playlist_id).exec();
    }
  };
  place("A", side_a);
  // Placed second, so an id named in both lists ends on side B.
  place("B", side_b);
  tx.commit();
}

}  // namespace

void register_playlist_entry_commands(commands::Registry& r) {
  using commands::Call;
  r.add("playlist_add", [](Call& c) -> Json {
    int64_t playlist_id = commands::arg_i64(c, "playlistId");
    std::vector<int64_t> song_ids = commands::arg_i64_list(c, "songIds");
    std::optional<std::string> side = commands::arg_opt_string(c, "side");
    auto conn = c.app().db.lock();
    playlist_add(*conn, playlist_id, song_ids, side);
    return nullptr;
  });

  r.add("playlist_remove", [](Call& c) -> Json {
    int64_t playlist_id = commands::arg_i64(c, "playlistId");
    std::vector<int64_t> entry_ids = commands::arg_i64_list(c, "entryIds");
    auto conn = c.app().db.lock();
    playlist_remove(*conn, playlist_id, entry_ids);
    return nullptr;
  });

  r.add("playlist_move", [](Call& c) -> Json {
    int64_t playlist_id = commands::arg_i64(c, "playlistId");
    uint64_t from = commands::arg_index(c, "from");
    uint64_t to = commands::arg_index(c, "to");
    auto conn = c.app().db.lock();
    playlist_move(*conn, playlist_id, from, to);
    return nullptr;
  });

  r.add("mixtape_arrange", [](Call& c) -> Json {
    int64_t playlist_id = commands::arg_i64(c, "playlistId");
    std::vector<int64_t> side_a = commands::arg_i64_list(c, "sideA");
    std::vector<int64_t> side_b = commands::arg_i64_list(c, "sideB");
    auto conn = c.app().db.lock();
    mixtape_arrange(*conn, playlist_id, side_a, side_b);
    return nullptr;
  });

  r.add("playlist_meta", [](Call& c) -> Json {
    int64_t playlist_id = commands::arg_i64(c, "playlistId");
    std::string meta = commands::arg_string(c, "meta");
    try {
      // The label is stored as the text received, not as a rewritten form of the parsed value.
      parse_outside_json(meta);  // only whether it parses matters
    } catch (const std::invalid_argument& e) {
      throw AppError::msg("Invalid label: " + std::string(e.what()));
    }
    check_label_size(meta);
    auto conn = c.app().db.lock();
    conn->prepare("UPDATE playlists SET meta = ?1 WHERE id = ?2").bind_values(meta, playlist_id).exec();
    return nullptr;
  });
}

}  // namespace orvanta::library
