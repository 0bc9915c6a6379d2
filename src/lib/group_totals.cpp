#include "lib/group_totals.hpp"

#include <sqlite3.h>

#include <initializer_list>
#include <map>
#include <string>
#include <string_view>

namespace orvanta {

namespace {

std::string joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out.append(p);
  return out;
}

// Statements with placeholders: ID and ALB stand for a song's id and album id
// (NEW.x or OLD.x), ART and ALBUM_ID for a link's artist and an album's id.
std::string filled(std::string sql, const std::map<std::string, std::string>& values) {
  for (const auto& [name, value] : values) {
    for (size_t at = sql.find(name); at != std::string::npos; at = sql.find(name, at + value.size()))
      sql.replace(at, name.size(), value);
  }
  return sql;
}

// Every change is an insert of (owner, album, count change) rows that adds to
// the row already there: a loop over the few link rows of one song, with no
// IN list or UNION, which SQLite would build a temporary table for on every
// run. Rows counted down to nothing are removed by the zero triggers below.
const char* const kAddArtists = "ON CONFLICT (artist_id, album_id) DO UPDATE SET songs = songs + excluded.songs;";
const char* const kAddComposers =
    "ON CONFLICT (composer_id, album_id) DO UPDATE SET tagged = tagged + excluded.tagged, songs = songs + "
    "excluded.songs;";

// A present song counted in (+1) or out (-1) of its artists' and composers'
// totals: the artists credited on it, its album's artist unless also credited,
// and its composers.
std::string song_counted(const std::string& row, const char* sign) {
  return filled(
      joined({"INSERT INTO artist_album_totals (artist_id, album_id, songs)\n"
              "    SELECT artist_id, IFNULL(ALB, ''), SIGN FROM song_artists WHERE song_id = ID\n    ",
              kAddArtists,
              "\n  INSERT INTO artist_album_totals (artist_id, album_id, songs)\n"
              "    SELECT al.artist_id, al.id, SIGN FROM albums al WHERE al.id = ALB AND al.artist_id IS NOT NULL\n"
              "      AND NOT EXISTS (SELECT 1 FROM song_artists sa WHERE sa.song_id = ID AND sa.artist_id = "
              "al.artist_id)\n    ",
              kAddArtists,
              "\n  INSERT INTO composer_album_totals (composer_id, album_id, tagged, songs)\n"
              "    SELECT composer_id, IFNULL(ALB, ''), SIGN * (source = 'tag'), SIGN FROM song_composers WHERE "
              "song_id = ID\n    ",
              kAddComposers}),
      {{"ID", row + ".id"}, {"ALB", row + ".album_id"}, {"SIGN", sign}});
}

// A credit of a song to an artist counts when the song is present and the
// album artist link does not already count it.
std::string credit_counted(const std::string& row, const char* sign) {
  return filled(joined({"INSERT INTO artist_album_totals (artist_id, album_id, songs)\n"
                        "    SELECT ROW.artist_id, IFNULL(s.album_id, ''), SIGN FROM songs s WHERE s.id = ROW.song_id "
                        "AND s.missing = 0\n"
                        "      AND NOT EXISTS (SELECT 1 FROM albums al WHERE al.id = s.album_id AND al.artist_id = "
                        "ROW.artist_id)\n    ",
                        kAddArtists}),
                {{"ROW", row}, {"SIGN", sign}});
}

std::string composer_link_counted(const std::string& row, const char* sign) {
  return filled(
      joined({"INSERT INTO composer_album_totals (composer_id, album_id, tagged, songs)\n"
              "    SELECT ROW.composer_id, IFNULL(s.album_id, ''), SIGN * (ROW.source = 'tag'), SIGN FROM songs s\n"
              "    WHERE s.id = ROW.song_id AND s.missing = 0\n    ",
              kAddComposers}),
      {{"ROW", row}, {"SIGN", sign}});
}

// An album's artist links: its present songs not also credited to its artist.
std::string album_artist_counted(const std::string& row, const char* sign) {
  return filled(joined({"INSERT INTO artist_album_totals (artist_id, album_id, songs)\n"
                        "    SELECT ROW.artist_id, ROW.id, SIGN * COUNT(*) FROM songs s WHERE s.album_id = ROW.id AND "
                        "s.missing = 0\n"
                        "      AND NOT EXISTS (SELECT 1 FROM song_artists sa WHERE sa.song_id = s.id AND sa.artist_id "
                        "= ROW.artist_id)\n"
                        "    HAVING COUNT(*) > 0\n    ",
                        kAddArtists}),
                {{"ROW", row}, {"SIGN", sign}});
}

const char* const kSongChanged =
    "OLD.id IS NOT NEW.id OR OLD.album_id IS NOT NEW.album_id OR (OLD.missing = 0) IS NOT (NEW.missing = 0)";
const char* const kAlbumChanged = "(OLD.id IS NOT NEW.id OR OLD.artist_id IS NOT NEW.artist_id)";

// The triggers, by name. A deleted song is counted out before its row goes: its
// links are removed with it (their own triggers then find no song).
std::map<std::string, std::string> wanted_triggers() {
  std::map<std::string, std::string> t;
  auto add = [&](const std::string& name, const std::string& when, const std::string& body) {
    t["group_totals_" + name] = "CREATE TRIGGER group_totals_" + name + " " + when + " BEGIN\n  " + body + "\nEND";
  };
  add("song_insert", "AFTER INSERT ON songs WHEN NEW.missing = 0", song_counted("NEW", "1"));
  add("song_delete", "BEFORE DELETE ON songs WHEN OLD.missing = 0", song_counted("OLD", "-1"));
  add("song_update_out",
      joined({"AFTER UPDATE OF id, album_id, missing ON songs WHEN OLD.missing = 0 AND (", kSongChanged, ")"}),
      song_counted("OLD", "-1"));
  add("song_update_in",
      joined({"AFTER UPDATE OF id, album_id, missing ON songs WHEN NEW.missing = 0 AND (", kSongChanged, ")"}),
      song_counted("NEW", "1"));
  add("credit_insert", "AFTER INSERT ON song_artists", credit_counted("NEW", "1"));
  add("credit_delete", "AFTER DELETE ON song_artists", credit_counted("OLD", "-1"));
  add("credit_update", "AFTER UPDATE OF song_id, artist_id ON song_artists",
      credit_counted("OLD", "-1") + "\n  " + credit_counted("NEW", "1"));
  add("composer_insert", "AFTER INSERT ON song_composers", composer_link_counted("NEW", "1"));
  add("composer_delete", "AFTER DELETE ON song_composers", composer_link_counted("OLD", "-1"));
  add("composer_update", "AFTER UPDATE OF song_id, composer_id, source ON song_composers",
      composer_link_counted("OLD", "-1") + "\n  " + composer_link_counted("NEW", "1"));
  add("album_insert", "AFTER INSERT ON albums WHEN NEW.artist_id IS NOT NULL", album_artist_counted("NEW", "1"));
  add("album_delete", "AFTER DELETE ON albums WHEN OLD.artist_id IS NOT NULL", album_artist_counted("OLD", "-1"));
  add("album_update_out",
      joined({"AFTER UPDATE OF id, artist_id ON albums WHEN OLD.artist_id IS NOT NULL AND ", kAlbumChanged}),
      album_artist_counted("OLD", "-1"));
  add("album_update_in",
      joined({"AFTER UPDATE OF id, artist_id ON albums WHEN NEW.artist_id IS NOT NULL AND ", kAlbumChanged}),
      album_artist_counted("NEW", "1"));
  // Rows counted down to nothing go.
  for (const char* table : {"artist", "composer"}) {
    std::string totals = std::string(table) + "_album_totals";
    std::string row =
        joined({"DELETE FROM ", totals, " WHERE ", table, "_id = NEW.", table, "_id AND album_id = NEW.album_id;"});
    add(std::string(table) + "_zero", joined({"AFTER UPDATE OF songs ON ", totals, " WHEN NEW.songs <= 0"}), row);
    add(std::string(table) + "_zero_insert", joined({"AFTER INSERT ON ", totals, " WHEN NEW.songs <= 0"}), row);
  }
  return t;
}

const char* const kTables = R"SQL(
CREATE TABLE artist_album_totals (
    artist_id INTEGER NOT NULL,
    album_id NOT NULL,
    songs INTEGER NOT NULL,
    PRIMARY KEY (artist_id, album_id)
) WITHOUT ROWID;
CREATE TABLE composer_album_totals (
    composer_id INTEGER NOT NULL,
    album_id NOT NULL,
    tagged INTEGER NOT NULL,
    songs INTEGER NOT NULL,
    PRIMARY KEY (composer_id, album_id)
) WITHOUT ROWID;
)SQL";

// Every total counted from the links as they stand.
const char* const kFill = R"SQL(
INSERT INTO artist_album_totals (artist_id, album_id, songs)
    SELECT l.artist_id, IFNULL(s.album_id, ''), COUNT(*) FROM (
        SELECT artist_id, song_id FROM song_artists
        UNION SELECT al.artist_id, s.id FROM songs s JOIN albums al ON al.id = s.album_id
        WHERE al.artist_id IS NOT NULL) l
    JOIN songs s ON s.id = l.song_id AND s.missing = 0
    GROUP BY l.artist_id, IFNULL(s.album_id, '');
INSERT INTO composer_album_totals (composer_id, album_id, tagged, songs)
    SELECT sc.composer_id, IFNULL(s.album_id, ''), SUM(sc.source = 'tag'), COUNT(*)
    FROM song_composers sc JOIN songs s ON s.id = sc.song_id AND s.missing = 0
    GROUP BY sc.composer_id, IFNULL(s.album_id, '');
)SQL";

const std::map<std::string, std::string>& triggers() {
  static const std::map<std::string, std::string> t = wanted_triggers();
  return t;
}

int present_tables(db::Connection& conn) {
  auto st = conn.prepare(
      "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table'\n"
      "   AND name IN ('artist_album_totals', 'composer_album_totals')");
  st.step();
  return static_cast<int>(st.get_i64(0));
}

}  // namespace

bool group_totals_ready(db::Connection& conn) {
  try {
    return present_tables(conn) == 2 && db::triggers_named(conn, "group_totals_") == triggers();
  } catch (const std::exception&) {
    return false;
  }
}

void install_group_totals(db::Connection& conn) {
  if (group_totals_ready(conn)) return;
  try {
    conn.exec("BEGIN IMMEDIATE");
    for (const auto& [name, sql] : db::triggers_named(conn, "group_totals_"))
      conn.exec("DROP TRIGGER \"" + name + "\"");
    conn.exec("DROP TABLE IF EXISTS artist_album_totals; DROP TABLE IF EXISTS composer_album_totals;");
    conn.exec(kTables);
    conn.exec(kFill);
    for (const auto& [name, sql] : triggers()) conn.exec(sql);
    conn.exec("COMMIT");
  } catch (const std::exception&) {
    // A database that cannot be written keeps what it has: the lists are then
    // counted from the links.
    if (!sqlite3_get_autocommit(conn.raw())) {
      try {
        conn.exec("ROLLBACK");
      } catch (...) {
      }
    }
  }
}

}  // namespace orvanta
