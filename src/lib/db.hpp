#pragma once
// A small RAII wrapper over SQLite: connection, statement, binding, stepping and a
// transaction guard. Every failure throws AppError of kind Sql with SQLite's message.
#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lib/app_error.hpp"

namespace orvanta::db {

class Connection;

// A value to bind: NULL, integer, real or text.
struct Value {
  enum class Type { Null, Int, Real, Text } type = Type::Null;
  int64_t i = 0;
  double d = 0;
  std::string s;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(int v) : type(Type::Int), i(v) {}
  Value(int64_t v) : type(Type::Int), i(v) {}
  Value(bool v) : type(Type::Int), i(v ? 1 : 0) {}
  Value(double v) : type(Type::Real), d(v) {}
  Value(std::string v) : type(Type::Text), s(std::move(v)) {}
  Value(std::string_view v) : type(Type::Text), s(v) {}
  Value(const char* v) : type(Type::Text), s(v) {}
  template <class T>
  Value(const std::optional<T>& v) : Value() {
    if (v) *this = Value(*v);
  }
};

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt, bool cached) : db_(db), stmt_(stmt), cached_(cached) {}
  Statement(Statement&& o) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  ~Statement();

  // Parameters are numbered from 1, as ?1, ?2, ...
  Statement& bind(int index, const Value& v);
  Statement& bind_all(const std::vector<Value>& values);
  template <class... Ts>
  Statement& bind_values(const Ts&... vs) {
    int i = 1;
    (bind(i++, Value(vs)), ...);
    return *this;
  }

  // Steps once: true when a row is ready, false when done.
  bool step();
  // Steps to the end; returns the connection's change count.
  int64_t exec();
  void reset();

  int column_count() const;
  int column_type(int col) const;  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB, SQLITE_NULL
  bool is_null(int col) const;
  int64_t get_i64(int col) const;       // throws on NULL or a non-integer value
  double get_f64(int col) const;        // accepts an integer; throws on NULL
  std::string get_text(int col) const;  // throws on NULL
  std::optional<int64_t> opt_i64(int col) const;
  std::optional<double> opt_f64(int col) const;
  std::optional<std::string> opt_text(int col) const;
  std::vector<unsigned char> get_blob(int col) const;
  // Loose readers for aggregates: NULL gives 0 / 0.0.
  int64_t i64_or(int col, int64_t fallback) const;

  sqlite3_stmt* raw() const { return stmt_; }

 private:
  [[noreturn]] void fail() const;
  [[noreturn]] void row_error(int col, const char* wanted) const;
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  bool cached_;
};

class Connection {
 public:
  // Opens read-write, creating the file when needed.
  explicit Connection(const std::string& path);
  Connection(Connection&& o) noexcept : db_(o.db_), cache_(std::move(o.cache_)) { o.db_ = nullptr; }
  Connection& operator=(Connection&&) = delete;
  ~Connection();

  // Runs one or more statements without parameters.
  void exec(std::string_view sql);
  // A statement prepared for one use.
  Statement prepare(std::string_view sql);
  // A statement from the connection's cache: prepared once, reset on reuse.
  Statement cached(const std::string& sql);

  int64_t last_insert_rowid() const;
  int64_t changes() const;
  sqlite3* raw() const { return db_; }
  // Whether the file was opened read-only (the system refused to open it for writing).
  bool read_only() const;
  // Finalizes the cached statements and closes the connection; the last connection
  // to close folds the write-ahead log back and removes it. Nothing may use the
  // connection afterwards.
  void close();
  [[noreturn]] void fail() const;

 private:
  friend class Statement;
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, sqlite3_stmt*> cache_;
};

// "BEGIN DEFERRED" ... "COMMIT"; rolls back when destroyed without commit().
class Transaction {
 public:
  explicit Transaction(Connection& c) : Transaction(c, "BEGIN DEFERRED") {}
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();

 protected:
  Transaction(Connection& c, const char* begin);

 private:
  Connection& c_;
  bool done_ = false;
};

// "BEGIN IMMEDIATE" ... "COMMIT": a writer that waits on the busy timeout for the
// write lock up front instead of failing when another connection wrote first;
// what it reads inside is the newest data, and stays so until it commits.
// Rolls back when destroyed without commit().
class WriteTransaction : public Transaction {
 public:
  explicit WriteTransaction(Connection& c) : Transaction(c, "BEGIN IMMEDIATE") {}
};

// The triggers whose names begin with `prefix`, by name, with the SQL that made them.
std::map<std::string, std::string> triggers_named(Connection& conn, std::string_view prefix);

// Writes integers as a JSON array text ("[]" when empty), for json_each(?N).
std::string json_id_array(const std::vector<int64_t>& ids);

// Unix seconds now; 0 when the clock reads before the epoch.
int64_t now_seconds();

}  // namespace orvanta::db
