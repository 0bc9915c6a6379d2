#pragma once
// Ordering of column values the way SQLite's ORDER BY orders them: NULL first,
// then numbers, then texts (BINARY or NOCASE), then blobs. Used where the
// program sorts rows itself instead of asking the database to.
#include <cstdint>
#include <string>
#include <string_view>

#include "lib/db.hpp"

namespace orvanta::library {

struct SortValue {
  enum class Kind { Null, Integer, Real, Text, Blob } kind = Kind::Null;
  int64_t i = 0;
  double d = 0;
  std::string text;   // text or blob bytes
  uint64_t head = 0;  // the first 8 bytes of text, big-endian, for a quick first comparison
};

SortValue read_sort_value(const db::Statement& st, int col);
// The same with ASCII letters of a text lowered, so that BINARY comparison of the
// result orders as NOCASE does on the original.
SortValue read_nocase_sort_value(const db::Statement& st, int col);

// <0, 0 or >0, as SQLite's comparison of two values under BINARY or NOCASE.
int compare_sort_values(const SortValue& a, const SortValue& b, bool nocase);

// SQLite's NOCASE: ASCII letters folded, then byte order; a prefix sorts first.
int compare_nocase(std::string_view a, std::string_view b);

// SQLite's round(x) to a whole number: halves away from zero.
double sqlite_round(double x);

}  // namespace orvanta::library
