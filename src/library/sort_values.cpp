/*
 * Copies column values out of a statement's current row and compares the copies in memory. Texts
 * and blobs carry a packed head of their first bytes, which the comparison tries before the full
 * bytes, so a change to the text must be followed by a new head. Callers can fold case while
 * reading and compare as BINARY, or read plainly and pass nocase.
 */
#include "library/sort_values.hpp"

#include <cstring>

namespace orvanta::library {

namespace {

// The first byte lands highest, so integer order agrees with byte order; "ab" is padded with zeros
// to 0x6162000000000000. Equal heads do not prove equal texts, as "a" and "a" plus a zero byte
// share one.
uint64_t head_of(const std::string& text) {
  uint64_t h = 0;
  for (size_t k = 0; k < 8; ++k) h = (h << 8) | (k < text.size() ? static_cast<unsigned char>(text[k]) : 0u);
  return h;
}

}  // namespace

SortValue read_sort_value(const db::Statement& st, int col) {
  SortValue v;
  sqlite3_stmt* raw = st.raw();
  switch (sqlite3_column_type(raw, col)) {
    case SQLITE_INTEGER:
      v.kind = SortValue::Kind::Integer;
      v.i = sqlite3_column_int64(raw, col);
      break;
    case SQLITE_FLOAT:
      v.kind = SortValue::Kind::Real;
      v.d = sqlite3_column_double(raw, col);
      break;
    case SQLITE_TEXT: {
      v.kind = SortValue::Kind::Text;
      // Fetched before the byte count, since fetching may convert the value and change its length.
      auto* p = reinterpret_cast<const char*>(sqlite3_column_text(raw, col));
      v.text.assign(p, static_cast<size_t>(sqlite3_column_bytes(raw, col)));
      v.head = head_of(v.text);
      break;
    }
    case SQLITE_BLOB: {
      v.kind = SortValue::Kind::Blob;
      auto* p = static_cast<const char*>(sqlite3_column_blob(raw, col));
      size_t n = static_cast<size_t>(sqlite3_column_bytes(raw, col));
      // SQLite gives a null pointer for a zero-length blob; the text then stays empty.
      if (p) v.text.assign(p, n);
      v.head = head_of(v.text);
      break;
    }
    default: break;
  }
  return v;
}

SortValue read_nocase_sort_value(const db::Statement& st, int col) {
  SortValue v = read_sort_value(st, col);
  if (v.kind == SortValue::Kind::Text) {
    for (char& ch : v.text)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
    v.head = head_of(v.text);
  }
  return v;
}

int compare_nocase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t k = 0; k < n; ++k) {
    auto ca = static_cast<unsigned char>(a[k]), cb = static_cast<unsigned char>(b[k]);
    if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca + 32);
    if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb + 32);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {

// Integer and Real share a rank, so 1 and 1.5 are ordered by value.
int rank(SortValue::Kind k) {
  switch (k) {
    case SortValue::Kind::Null: return 0;
    case SortValue::Kind::Integer:
    case SortValue::Kind::Real: return 1;
    case SortValue::Kind::Text: return 2;
    case SortValue::Kind::Blob: return 3;
  }
  return 0;
}

int compare_numbers(const SortValue& a, const SortValue& b) {
  if (a.kind == SortValue::Kind::Integer && b.kind == SortValue::Kind::Integer)
    return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
  // Beyond 2^53 a double can merge neighbouring integers; long double, where wider, keeps them
  // apart.
  long double x = a.kind == SortValue::Kind::Integer ? static_cast<long double>(a.i) : a.d;
  long double y = b.kind == SortValue::Kind::Integer ? static_cast<long double>(b.i) : b.d;
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace

int compare_sort_values(const SortValue& a, const SortValue& b, bool nocase) {
  int ra = rank(a.kind), rb = rank(b.kind);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0: return 0;
    case 1: return compare_numbers(a, b);
    case 2:
      if (nocase) return compare_nocase(a.text, b.text);
      [[fallthrough]];
    default: {
      if (a.head != b.head) return a.head < b.head ? -1 : 1;
      int c = a.text.compare(b.text);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
  }
}

double sqlite_round(double x) {
  // Values too large for the int64 cast come back unchanged, as does NaN, which fails both tests.
  // Otherwise 2.5 gives 3 and -2.5 gives -3.
  constexpr double kLimit = 9223372036854775806.0;
  if (x >= 0 && x < kLimit) return static_cast<double>(static_cast<int64_t>(x + 0.5));
  if (x < 0 && -x < kLimit) return -static_cast<double>(static_cast<int64_t>(-x + 0.5));
  return x;
}

}  // namespace orvanta::library
