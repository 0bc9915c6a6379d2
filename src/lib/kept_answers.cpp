#include "lib/kept_answers.hpp"

namespace orvanta {

const char* const kKeptAnswersTableSql =
    "CREATE TABLE IF NOT EXISTS kept_answers (key TEXT PRIMARY KEY, library INTEGER NOT NULL,\n"
    "    listening INTEGER NOT NULL, loudness INTEGER NOT NULL, song_facts INTEGER NOT NULL, answer TEXT NOT NULL)";

namespace {

// The kept row `k` and the counts `d` agree on the aspects of the reads in ?2
// (a bit per aspect, as in Reads), and the counts cover the schema as it is.
// One statement reads both, so they are of one moment.
constexpr const char* kAgrees =
    "d.schema_cookie = (SELECT schema_version FROM pragma_schema_version)\n"
    "    AND (?2 & 1 = 0 OR k.library = d.library) AND (?2 & 2 = 0 OR k.listening = d.listening)\n"
    "    AND (?2 & 4 = 0 OR k.loudness = d.loudness) AND (?2 & 8 = 0 OR k.song_facts = d.song_facts)";

}  // namespace

std::optional<std::string> kept_answer(db::Connection& conn, const std::string& key, Reads reads) {
  try {
    auto st = conn.prepare(std::string("SELECT k.answer FROM kept_answers k, data_versions d WHERE k.key = ?1 AND ") +
                           kAgrees);
    st.bind_values(key, static_cast<int64_t>(reads.bits));
    if (st.step()) return st.get_text(0);
  } catch (const std::exception&) {
    // No table yet (a database this program has not migrated): nothing kept.
  }
  return std::nullopt;
}

bool keep_answer(db::Connection& conn, const std::string& key, const DataVersion& v, Reads reads,
                 std::string_view text) {
  if (v.whole != -1 || kept_answer(conn, key, reads)) return false;
  // The counts `v` stands in as the kept row: written only while the database
  // still agrees with them, checked and written in one statement.
  auto st = conn.prepare(
      std::string("INSERT INTO kept_answers (key, library, listening, loudness, song_facts, answer)\n"
                  "SELECT ?1, d.library, d.listening, d.loudness, d.song_facts, ?7\n"
                  "FROM data_versions d, (SELECT ?3 AS library, ?4 AS listening, ?5 AS loudness, ?6 AS song_facts) k\n"
                  "WHERE ") +
      kAgrees +
      "\nON CONFLICT (key) DO UPDATE SET library = excluded.library, listening = excluded.listening,\n"
      "    loudness = excluded.loudness, song_facts = excluded.song_facts, answer = excluded.answer");
  st.bind_values(key, static_cast<int64_t>(reads.bits), v.aspects[0], v.aspects[1], v.aspects[2], v.aspects[3], text);
  return st.exec() > 0;
}

}  // namespace orvanta
