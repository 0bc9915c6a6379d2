#include "lib/data_versions.hpp"

#include <sqlite3.h>

#include <charconv>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvanta {

namespace {

const char* const kAspectColumn[kAspectCount] = {"library",    "listening",   "loudness",
                                                 "song_facts", "album_facts", "song_links"};

// Song columns counted apart from the library: a play, a rating or a favourite
// changes no album, artist, folder or title order; a measured loudness neither.
const std::set<std::string> kListeningColumns = {"play_count", "last_played", "rating", "favorite"};
const std::set<std::string> kLoudnessColumns = {"loudness", "peak", "loudness_state"};
// The song facts: these columns of songs and of albums, and every row of the
// link tables, each counted apart. Their changes count under the library as well.
const std::set<std::string> kSongFactColumns = {"id", "duration", "missing", "album_id"};
const std::set<std::string> kAlbumFactColumns = {"id", "name", "artwork_path"};
const std::set<std::string> kLinkTables = {"song_artists", "song_composers"};
const std::vector<Aspect> kLibrary = {Aspect::library};
// The count of the song facts a table's rows (and fact columns) make.
std::optional<Aspect> facts_of(const std::string& table) {
  if (table == "songs") return Aspect::song_facts;
  if (table == "albums") return Aspect::album_facts;
  if (kLinkTables.count(table)) return Aspect::song_links;
  return std::nullopt;
}

std::string sql_name(const std::string& name) {
  std::string out = "\"";
  for (char ch : name) {
    out += ch;
    if (ch == '"') out += '"';
  }
  return out + "\"";
}

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + sql_name(n);
  return out;
}

// The triggers the schema asks for now, by name.
std::map<std::string, std::string> wanted_triggers(db::Connection& conn) {
  std::vector<std::string> tables;
  {
    // Ordinary tables. Virtual tables take no triggers, and the full-text
    // index's own storage tables must not have any (the index writes them
    // while a trigger's statement opens, which would start it over). The
    // index is written only with its song's row, whose triggers count it. The
    // answers kept for the next start are no data of the library: keeping one
    // must not move the counts it is kept at.
    auto st = conn.prepare(
        "SELECT name FROM pragma_table_list WHERE schema = 'main' AND type = 'table'\n"
        "   AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT IN ('data_versions', 'kept_answers') ORDER BY "
        "name");
    while (st.step()) tables.push_back(st.get_text(0));
  }
  std::map<std::string, std::string> out;
  auto add = [&](const std::string& table, const std::string& event, const std::vector<Aspect>& aspects,
                 const std::string& suffix) {
    std::string name = "data_versions_" + table + "_" + suffix;
    std::string counts;
    for (Aspect a : aspects) {
      const std::string col = kAspectColumn[static_cast<unsigned>(a)];
      counts += (counts.empty() ? "" : ", ") + col + " = " + col + " + 1";
    }
    out[name] = "CREATE TRIGGER " + sql_name(name) + " AFTER " + event + " ON " + sql_name(table) +
                " BEGIN UPDATE data_versions SET " + counts + "; END";
  };
  for (const auto& table : tables) {
    const bool songs = table == "songs", albums = table == "albums";
    const std::optional<Aspect> facts_aspect = facts_of(table);
    const std::vector<Aspect> with_facts =
        facts_aspect ? std::vector<Aspect>{Aspect::library, *facts_aspect} : kLibrary;
    const std::vector<Aspect> whole = table == "play_history" ? std::vector<Aspect>{Aspect::listening} : with_facts;
    add(table, "INSERT", whole, "insert");
    add(table, "DELETE", whole, "delete");
    if (!songs && !albums) {
      add(table, "UPDATE", whole, "update");
      continue;
    }
    std::vector<std::string> library, facts, listening, loudness;
    auto st = conn.prepare("SELECT name FROM pragma_table_info(?1)");
    st.bind_values(table);
    const std::set<std::string>& fact_columns = songs ? kSongFactColumns : kAlbumFactColumns;
    while (st.step()) {
      std::string c = st.get_text(0);
      if (songs && kListeningColumns.count(c))
        listening.push_back(c);
      else if (songs && kLoudnessColumns.count(c))
        loudness.push_back(c);
      else
        (fact_columns.count(c) ? facts : library).push_back(c);
    }
    if (!library.empty()) add(table, "UPDATE OF " + joined(library), kLibrary, "update");
    if (!facts.empty()) add(table, "UPDATE OF " + joined(facts), with_facts, "update_facts");
    if (!listening.empty()) add(table, "UPDATE OF " + joined(listening), {Aspect::listening}, "update_listening");
    if (!loudness.empty()) add(table, "UPDATE OF " + joined(loudness), {Aspect::loudness}, "update_loudness");
  }
  return out;
}

bool counts_current(db::Connection& conn) {
  try {
    auto st = conn.prepare(
        "SELECT schema_cookie = (SELECT schema_version FROM pragma_schema_version), song_facts, album_facts,\n"
        "    song_links FROM data_versions");
    return st.step() && st.get_i64(0) != 0;
  } catch (const std::exception&) {
    return false;  // no table yet, or one from before the song facts were counted (or counted apart)
  }
}

}  // namespace

bool DataVersion::agrees(const DataVersion& o, Reads reads) const {
  if (whole != o.whole) return false;
  for (unsigned a = 0; a < kAspectCount; ++a)
    if (reads.has(static_cast<Aspect>(a)) && aspects[a] != o.aspects[a]) return false;
  return true;
}

void install_data_versions(db::Connection& conn) {
  if (counts_current(conn) && db::triggers_named(conn, "data_versions_") == wanted_triggers(conn)) return;
  try {
    conn.exec("BEGIN IMMEDIATE");
    conn.exec(
        "CREATE TABLE IF NOT EXISTS data_versions (library INTEGER NOT NULL, listening INTEGER NOT NULL,\n"
        "    loudness INTEGER NOT NULL, schema_cookie INTEGER NOT NULL, song_facts INTEGER NOT NULL DEFAULT 0,\n"
        "    album_facts INTEGER NOT NULL DEFAULT 0, song_links INTEGER NOT NULL DEFAULT 0)");
    // A table from before the song facts were counted, or counted apart.
    for (const char* column : {"song_facts", "album_facts", "song_links"}) {
      auto st = conn.prepare("SELECT count(*) FROM pragma_table_info('data_versions') WHERE name = ?1");
      st.bind_values(std::string(column));
      if (st.step() && st.get_i64(0) != 0) continue;
      conn.exec(std::string("ALTER TABLE data_versions ADD COLUMN ") + column + " INTEGER NOT NULL DEFAULT 0");
    }
    conn.exec(
        "INSERT INTO data_versions (library, listening, loudness, schema_cookie)\n"
        "    SELECT 0, 0, 0, 0 WHERE NOT EXISTS (SELECT 1 FROM data_versions)");
    std::map<std::string, std::string> wanted = wanted_triggers(conn);
    for (const auto& [name, sql] : db::triggers_named(conn, "data_versions_")) {
      auto it = wanted.find(name);
      if (it != wanted.end() && it->second == sql) {
        wanted.erase(it);
        continue;
      }
      conn.exec("DROP TRIGGER " + sql_name(name));
    }
    for (const auto& [name, sql] : wanted) conn.exec(sql);
    // Changes made while the triggers were missing went uncounted: every count
    // moves on. The cookie names the schema the triggers were made for.
    conn.exec(
        "UPDATE data_versions SET library = library + 1, listening = listening + 1, loudness = loudness + 1,\n"
        "    song_facts = song_facts + 1, album_facts = album_facts + 1, song_links = song_links + 1,\n"
        "    schema_cookie = (SELECT schema_version FROM pragma_schema_version)");
    conn.exec("COMMIT");
  } catch (const std::exception&) {
    // A database that cannot be written (read-only, busy) keeps what it has:
    // its reads fall back to the version of the whole database.
    if (!sqlite3_get_autocommit(conn.raw())) {
      try {
        conn.exec("ROLLBACK");
      } catch (...) {
      }
    }
  }
}

std::optional<DataVersion> read_change_counts(db::Connection& conn) {
  try {
    auto st = conn.cached(
        "SELECT library, listening, loudness, song_facts, album_facts, song_links,\n"
        "    schema_cookie = (SELECT schema_version FROM pragma_schema_version) FROM data_versions");
    if (st.step() && st.get_i64(static_cast<int>(kAspectCount)) != 0) {
      DataVersion v;
      for (unsigned a = 0; a < kAspectCount; ++a) v.aspects[a] = st.get_i64(static_cast<int>(a));
      return v;
    }
  } catch (const std::exception&) {
    // No count table.
  }
  return std::nullopt;
}

std::string counts_text(const DataVersion& v) {
  std::string out;
  for (int64_t count : v.aspects) out += (out.empty() ? "" : ",") + std::to_string(count);
  return out;
}

std::optional<DataVersion> counts_from_text(const std::string& text) {
  DataVersion v;
  size_t at = 0;
  for (unsigned a = 0; a < kAspectCount; ++a) {
    if (a > 0 && (at >= text.size() || text[at++] != ',')) return std::nullopt;
    const char* begin = text.data() + at;
    auto [end, ec] = std::from_chars(begin, text.data() + text.size(), v.aspects[a]);
    if (ec != std::errc() || end == begin) return std::nullopt;
    at = static_cast<size_t>(end - text.data());
  }
  if (at != text.size()) return std::nullopt;
  return v;
}

std::optional<DataVersion> data_version_of(db::Connection& conn) {
  if (!sqlite3_get_autocommit(conn.raw())) return std::nullopt;
  if (std::optional<DataVersion> counted = read_change_counts(conn)) return counted;
  // No count table: the whole database's version.
  auto st = conn.cached("PRAGMA data_version");
  if (!st.step()) return std::nullopt;
  DataVersion v;
  v.aspects.fill(sqlite3_total_changes64(conn.raw()));
  v.whole = st.get_i64(0);
  return v;
}

}  // namespace orvanta
