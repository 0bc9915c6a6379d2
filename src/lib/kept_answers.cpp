#include "lib/kept_answers.hpp"

namespace orvanta {

const char* const kKeptAnswersTableSql =
    "CREATE TABLE IF NOT EXISTS kept_answers (key TEXT PRIMARY KEY, counts TEXT NOT NULL, answer TEXT NOT NULL)";

namespace {

// The counts `key`'s answer was kept at, when one is kept; the answer itself
// (megabytes) is read only once they are known to agree.
std::optional<DataVersion> kept_counts(db::Connection& conn, const std::string& key) {
  auto st = conn.prepare("SELECT counts FROM kept_answers WHERE key = ?1");
  st.bind_values(key);
  return st.step() ? counts_from_text(st.get_text(0)) : std::nullopt;
}

// Whether an answer is kept for `key` at counts agreeing with `now` on `reads`.
bool agrees_with(db::Connection& conn, const std::string& key, const DataVersion& now, Reads reads) {
  std::optional<DataVersion> kept = kept_counts(conn, key);
  return kept && kept->agrees(now, reads);
}

void write_kept(db::Connection& conn, const std::string& key, const DataVersion& now, std::string_view text) {
  conn.prepare("INSERT OR REPLACE INTO kept_answers (key, counts, answer) VALUES (?1, ?2, ?3)")
      .bind_values(key, counts_text(now), text)
      .exec();
}

}  // namespace

std::optional<std::string> kept_answer(db::Connection& conn, const std::string& key, Reads reads) {
  try {
    // The counts and the kept row read in one transaction, so of one moment.
    db::Transaction tx(conn);
    std::optional<DataVersion> now = read_change_counts(conn);
    if (!now || !agrees_with(conn, key, *now, reads)) return std::nullopt;
    auto st = conn.prepare("SELECT answer FROM kept_answers WHERE key = ?1");
    st.bind_values(key);
    if (st.step()) return st.get_text(0);
  } catch (const std::exception&) {
    // No table yet (a database this program has not migrated): nothing kept.
  }
  return std::nullopt;
}

bool has_kept_answer(db::Connection& conn, const std::string& key, Reads reads) {
  try {
    db::Transaction tx(conn);
    std::optional<DataVersion> now = read_change_counts(conn);
    return now && agrees_with(conn, key, *now, reads);
  } catch (const std::exception&) {
    return false;
  }
}

bool keep_answer(db::Connection& conn, const std::string& key, const DataVersion& v, Reads reads,
                 std::string_view text) {
  if (v.whole != -1) return false;
  db::Transaction tx(conn);
  // Written only while the database still agrees with `v`: a write landing
  // between this read and the insert makes the insert fail (the transaction's
  // snapshot is no longer the newest) instead of keeping an out-of-date text.
  std::optional<DataVersion> now = read_change_counts(conn);
  if (!now || !now->agrees(v, reads) || agrees_with(conn, key, *now, reads)) return false;
  write_kept(conn, key, *now, text);
  tx.commit();
  return true;
}

bool keep_answer_in_transaction(db::Connection& conn, const std::string& key, std::string_view text) {
  std::optional<DataVersion> now = read_change_counts(conn);
  if (!now) return false;
  write_kept(conn, key, *now, text);
  return true;
}

}  // namespace orvanta
