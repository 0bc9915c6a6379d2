#include "library/song_order.hpp"

#include <algorithm>

#include <sqlite3.h>

#include <string_view>

namespace orvanta::library {

namespace {

struct KeyColumn {
  const char* expr;
  bool nocase;
  bool follows_direction;
};

struct OrderSpec {
  std::vector<KeyColumn> keys;
};

// The same table as song_order_clause, as columns.
OrderSpec order_spec(const std::string& sort) {
  if (sort == "artist")
    return {{{"s.artist", true, true}, {"al.name", true, false}, {"s.disc_number", false, false},
             {"s.track_number", false, false}}};
  if (sort == "album") return {{{"al.name", true, true}, {"s.disc_number", false, false}, {"s.track_number", false, false}}};
  if (sort == "date_added") return {{{"s.date_added", false, true}, {"s.id", false, true}}};
  if (sort == "play_count") return {{{"s.play_count", false, true}, {"s.last_played", false, true}}};
  if (sort == "duration") return {{{"s.duration", false, true}}};
  if (sort == "year")
    return {{{"s.year", false, true}, {"al.name", true, false}, {"s.disc_number", false, false},
             {"s.track_number", false, false}}};
  return {{{"s.title", true, true}}};
}

// One sort key of one row. Kinds rank as SQLite orders them: NULL, numbers,
// texts, blobs. Texts of NOCASE keys are stored with ASCII letters lowered.
struct Cell {
  uint8_t rank = 0;      // 0 null, 1 number, 2 text, 3 blob
  bool is_int = false;
  int64_t i = 0;
  double d = 0;
  uint64_t head = 0;     // first 8 text bytes, big-endian
  uint32_t offset = 0, length = 0;
};

Cell read_cell(const db::Statement& st, int col, bool nocase, std::string& texts) {
  Cell c;
  sqlite3_stmt* raw = st.raw();
  switch (sqlite3_column_type(raw, col)) {
    case SQLITE_INTEGER:
      c.rank = 1;
      c.is_int = true;
      c.i = sqlite3_column_int64(raw, col);
      return c;
    case SQLITE_FLOAT:
      c.rank = 1;
      c.d = sqlite3_column_double(raw, col);
      return c;
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      bool text = sqlite3_column_type(raw, col) == SQLITE_TEXT;
      const char* p = text ? reinterpret_cast<const char*>(sqlite3_column_text(raw, col))
                           : static_cast<const char*>(sqlite3_column_blob(raw, col));
      size_t n = static_cast<size_t>(sqlite3_column_bytes(raw, col));
      c.rank = text ? 2 : 3;
      c.offset = static_cast<uint32_t>(texts.size());
      c.length = static_cast<uint32_t>(n);
      if (p) texts.append(p, n);
      if (text && nocase)
        for (size_t q = c.offset; q < texts.size(); ++q)
          if (texts[q] >= 'A' && texts[q] <= 'Z') texts[q] = static_cast<char>(texts[q] + 32);
      for (size_t q = 0; q < 8; ++q)
        c.head = (c.head << 8) | (q < n ? static_cast<unsigned char>(texts[c.offset + q]) : 0u);
      return c;
    }
    default: return c;
  }
}

int compare_cells(const Cell& a, const Cell& b, const std::string& texts) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.rank == 0) return 0;
  if (a.rank == 1) {
    if (a.is_int && b.is_int) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
    long double x = a.is_int ? static_cast<long double>(a.i) : a.d;
    long double y = b.is_int ? static_cast<long double>(b.i) : b.d;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (a.head != b.head) return a.head < b.head ? -1 : 1;
  int c = std::string_view(texts).substr(a.offset, a.length).compare(std::string_view(texts).substr(b.offset, b.length));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct Scratch {
  std::vector<int64_t> row_ids;
  std::vector<Cell> cells;
  std::string texts;
  std::vector<uint32_t> order;
};

}  // namespace

std::string song_order_clause(const std::string& sort, bool desc) {
  const std::string d = desc ? "DESC" : "ASC";
  if (sort == "artist") return "s.artist COLLATE NOCASE " + d + ", al.name COLLATE NOCASE, s.disc_number, s.track_number";
  if (sort == "album") return "al.name COLLATE NOCASE " + d + ", s.disc_number, s.track_number";
  if (sort == "date_added") return "s.date_added " + d + ", s.id " + d;
  if (sort == "play_count") return "s.play_count " + d + ", s.last_played " + d;
  if (sort == "duration") return "s.duration " + d;
  if (sort == "year") return "s.year " + d + ", al.name COLLATE NOCASE, s.disc_number, s.track_number";
  return "s.title COLLATE NOCASE " + d;
}

std::vector<int64_t> sorted_song_ids(db::Connection& conn, const std::string& sort, bool desc, int64_t offset,
                                     int64_t limit) {
  OrderSpec spec = order_spec(sort);
  std::string sql = "SELECT s.id";
  for (const auto& k : spec.keys) sql += std::string(", ") + k.expr;
  sql += " FROM songs s LEFT JOIN albums al ON al.id = s.album_id WHERE +s.missing = 0";
  // Keys in one flat array of small fixed-size cells, k per row, texts in one
  // shared buffer: a few large allocations instead of one string per cell. The
  // sort moves row numbers only.
  const size_t k = spec.keys.size();
  size_t expected = 0;
  {
    auto count = conn.prepare("SELECT COUNT(*) FROM songs");
    count.step();
    expected = static_cast<size_t>(std::max<int64_t>(0, count.get_i64(0)));
  }
  // Scratch space kept per thread between calls: on a library of 100,000 songs
  // these are megabytes, and fresh memory costs a page fault per page on every
  // call. Cleared, not freed.
  thread_local Scratch scratch;
  std::vector<int64_t>& row_ids = scratch.row_ids;
  std::vector<Cell>& cells = scratch.cells;
  std::string& texts = scratch.texts;
  std::vector<uint32_t>& order = scratch.order;
  row_ids.clear();
  cells.clear();
  texts.clear();
  order.clear();
  row_ids.reserve(expected);
  cells.reserve(expected * k);
  auto st = conn.prepare(sql);
  while (st.step()) {
    row_ids.push_back(st.get_i64(0));
    for (size_t j = 0; j < k; ++j) cells.push_back(read_cell(st, static_cast<int>(j + 1), spec.keys[j].nocase, texts));
  }

  auto less = [&](uint32_t a, uint32_t b) {
    const Cell* ka = &cells[a * k];
    const Cell* kb = &cells[b * k];
    for (size_t j = 0; j < k; ++j) {
      int c = compare_cells(ka[j], kb[j], texts);
      if (c != 0) return (desc && spec.keys[j].follows_direction) ? c > 0 : c < 0;
    }
    return row_ids[a] < row_ids[b];
  };

  size_t n = row_ids.size();
  size_t begin = offset <= 0 ? 0 : std::min(n, static_cast<size_t>(offset));
  size_t end = limit < 0 ? n : std::min(n, begin + static_cast<size_t>(limit));
  std::vector<int64_t> ids;
  if (begin >= end) return ids;
  order.resize(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  auto at = [&](size_t i) { return order.begin() + static_cast<ptrdiff_t>(i); };
  if (end < n) std::nth_element(order.begin(), at(end), order.end(), less);
  if (begin > 0) std::nth_element(order.begin(), at(begin), at(end), less);
  std::sort(at(begin), at(end), less);
  ids.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) ids.push_back(row_ids[order[i]]);
  return ids;
}

}  // namespace orvanta::library
