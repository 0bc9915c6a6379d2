/*
 * Runs SQL through SQLite's C interface and throws an AppError when opening, preparing, binding or
 * stepping fails. A Connection hands out Statements, which take bound values, step through rows
 * and read columns of the current row. A prepared Statement owns its SQLite handle, while a cached
 * one borrows it from the connection's map. Both keep the raw connection pointer, so no Statement
 * may be used after its Connection closes.
 */
#include "lib/db.hpp"

#include <chrono>

namespace orvanta::db {

namespace {

// The one place SQLite's failures become the page's text: SQLite's own message,
// except for a full disk, which SQLite words as if the database could be full.
AppError sql_error(int rc, const char* message) {
  // An extended result code carries its primary code in the low byte, so masking catches every
  // variant of a full disk.
  if ((rc & 0xFF) == SQLITE_FULL) return AppError::sql("The disk holding the library is full");
  return AppError::sql(message ? message : sqlite3_errstr(rc));
}

[[noreturn]] void throw_sql(sqlite3* db, int rc) { throw sql_error(rc, db ? sqlite3_errmsg(db) : nullptr); }

}  // namespace

// The source loses its handle, so its destructor does nothing and the statement is released once.
Statement::Statement(Statement&& o) noexcept : db_(o.db_), stmt_(o.stmt_), cached_(o.cached_) { o.stmt_ = nullptr; }

Statement::~Statement() {
  if (!stmt_) return;
  if (cached_) {
    // The cache still owns this handle. Resetting it ends any unfinished read, which could
    // otherwise hold a read transaction open, and clearing drops the bound values.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  } else {
    sqlite3_finalize(stmt_);
  }
}

void Statement::fail() const { throw_sql(db_, sqlite3_errcode(db_)); }

Statement& Statement::bind(int index, const Value& v) {
  int rc = SQLITE_OK;
  switch (v.type) {
    case Value::Type::Null: rc = sqlite3_bind_null(stmt_, index); break;
    case Value::Type::Int: rc = sqlite3_bind_int64(stmt_, index, v.i); break;
    case Value::Type::Real: rc = sqlite3_bind_double(stmt_, index, v.d); break;
    case Value::Type::Text:
      // SQLITE_TRANSIENT makes SQLite copy the text at once. bind_values passes temporaries that
      // are gone before the first step.
      rc = sqlite3_bind_text(stmt_, index, v.s.data(), static_cast<int>(v.s.size()), SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) fail();
  return *this;
}

Statement& Statement::bind_all(const std::vector<Value>& values) {
  for (size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
  return *this;
}

bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail();
}

int64_t Statement::exec() {
  // Rows are stepped over and discarded. The count comes from the latest INSERT, UPDATE or DELETE
  // on the connection, so after any other kind of statement it is still the earlier one's.
  while (step()) {
  }
  return sqlite3_changes64(db_);
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::column_count() const { return sqlite3_column_count(stmt_); }
int Statement::column_type(int col) const { return sqlite3_column_type(stmt_, col); }
bool Statement::is_null(int col) const { return column_type(col) == SQLITE_NULL; }

void Statement::row_error(int col, const char* wanted) const {
  const char* name = sqlite3_column_name(stmt_, col);
  static const char* kTypes[] = {"", "Integer", "Real", "Text", "Blob", "Null"};
  int t = column_type(col);
  // SQLite's type codes run from 1 to 5 and index the table directly, so a NULL column (5) reads
  // as "Null".
  throw AppError::sql(std::string("Invalid column type ") + kTypes[t >= 1 && t <= 5 ? t : 0] + " at index: " +
                      std::to_string(col) + ", name: " + (name ? name : "") + " (expected " + wanted + ")");
}

int64_t Statement::get_i64(int col) const {
  if (column_type(col) != SQLITE_INTEGER) row_error(col, "integer");
  return sqlite3_column_int64(stmt_, col);
}

double Statement::get_f64(int col) const {
  int t = column_type(col);
  if (t == SQLITE_FLOAT) return sqlite3_column_double(stmt_, col);
  if (t == SQLITE_INTEGER) return static_cast<double>(sqlite3_column_int64(stmt_, col));
  row_error(col, "real");
}

std::string Statement::get_text(int col) const {
  if (column_type(col) != SQLITE_TEXT) row_error(col, "text");
  auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  // Taking the length from SQLite keeps any NUL bytes inside the text. It is asked for after the
  // text call, which may convert the encoding and change the size.
  return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

std::optional<int64_t> Statement::opt_i64(int col) const {
  if (is_null(col)) return std::nullopt;
  return get_i64(col);
}
std::optional<double> Statement::opt_f64(int col) const {
  if (is_null(col)) return std::nullopt;
  return get_f64(col);
}
std::optional<std::string> Statement::opt_text(int col) const {
  if (is_null(col)) return std::nullopt;
  return get_text(col);
}

std::vector<unsigned char> Statement::get_blob(int col) const {
  // NULL and a zero-length blob both come back as a null pointer with size 0, giving an empty
  // vector.
  auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, col));
  int n = sqlite3_column_bytes(stmt_, col);
  return std::vector<unsigned char>(p, p + n);
}

int64_t Statement::i64_or(int col, int64_t fallback) const {
  if (is_null(col)) return fallback;
  // Unlike get_i64 this checks no type, so SQLite converts: a real 2.7 reads as 2.
  return sqlite3_column_int64(stmt_, col);
}

Connection::Connection(const std::string& path) {
  int rc =
      sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // The message belongs to the handle, so the error is built before closing. A throwing
    // constructor never reaches the destructor, hence the close here.
    AppError e = sql_error(rc, db_ ? sqlite3_errmsg(db_) : nullptr);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw e;
  }
  sqlite3_extended_result_codes(db_, 0);
}

Connection::~Connection() { close(); }

void Connection::close() {
  // Cached statements go first, because sqlite3_close_v2 keeps a connection alive until its last
  // statement is finalized. A second call finds an empty cache and a null handle and does nothing.
  for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool Connection::read_only() const { return db_ && sqlite3_db_readonly(db_, "main") == 1; }

void Connection::fail() const { throw_sql(db_, sqlite3_errcode(db_)); }

void Connection::exec(std::string_view sql) {
  // sqlite3_exec needs a terminating NUL, which a string_view does not promise.
  std::string text(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    AppError e = sql_error(rc, err);
    sqlite3_free(err);
    throw e;
  }
}

Statement Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  // Only the first statement in the text is compiled; whatever follows it is ignored.
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) fail();
  return Statement(db_, stmt, false);
}

Statement Connection::cached(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    // The same text always yields the same handle, so asking again while an earlier Statement is
    // still being stepped rewinds that one too.
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return Statement(db_, it->second, true);
  }
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) fail();
  cache_.emplace(sql, stmt);
  return Statement(db_, stmt, true);
}

int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }
int64_t Connection::changes() const { return sqlite3_changes64(db_); }

Transaction::Transaction(Connection& c, const char* begin) : c_(c) { c_.exec(begin); }

Transaction::~Transaction() {
  if (done_) return;
  try {
    c_.exec("ROLLBACK");
  } catch (...) {
  }
}

void Transaction::commit() {
  c_.exec("COMMIT");
  // Set only once COMMIT has succeeded, so a commit that throws is still rolled back by the
  // destructor.
  done_ = true;
}

std::map<std::string, std::string> triggers_named(Connection& conn, std::string_view prefix) {
  std::map<std::string, std::string> out;
  // Comparing with substr matches case and takes '_' and '%' literally, which LIKE would not.
  auto st =
      conn.prepare("SELECT name, sql FROM sqlite_schema WHERE type = 'trigger' AND substr(name, 1, length(?1)) = ?1");
  st.bind_values(std::string(prefix));
  while (st.step()) out[st.get_text(0)] = st.get_text(1);
  return out;
}

std::string json_id_array(const std::vector<int64_t>& ids) {
  std::string s = "[";
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i) s += ',';
    s += std::to_string(ids[i]);
  }
  s += ']';
  return s;
}

int64_t now_seconds() {
  auto t =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  return t < 0 ? 0 : static_cast<int64_t>(t);
}

}  // namespace orvanta::db
