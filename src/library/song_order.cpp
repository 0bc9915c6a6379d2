#include "library/song_order.hpp"

#include <sqlite3.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "lib/app_error.hpp"
#include "library/id_map.hpp"
#include "library/sort_values.hpp"

namespace orvanta::library {

namespace {

// A key column of the song row. "al.name" is read as the song's album id and
// turned into the album name's place among all album names: the albums table is
// read once instead of joining it to every song.
struct KeyColumn {
  const char* expr;
  bool nocase;
  bool follows_direction;
  bool album_name() const { return std::string_view(expr) == "al.name"; }
};

struct OrderSpec {
  std::vector<KeyColumn> keys;
};

// The same table as song_order_clause, as columns.
OrderSpec order_spec(const std::string& sort) {
  if (sort == "artist")
    return {{{"s.artist", true, true},
             {"al.name", true, false},
             {"s.disc_number", false, false},
             {"s.track_number", false, false}}};
  if (sort == "album")
    return {{{"al.name", true, true}, {"s.disc_number", false, false}, {"s.track_number", false, false}}};
  if (sort == "date_added") return {{{"s.date_added", false, true}, {"s.id", false, true}}};
  if (sort == "play_count") return {{{"s.play_count", false, true}, {"s.last_played", false, true}}};
  if (sort == "duration") return {{{"s.duration", false, true}}};
  if (sort == "year")
    return {{{"s.year", false, true},
             {"al.name", true, false},
             {"s.disc_number", false, false},
             {"s.track_number", false, false}}};
  return {{{"s.title", true, true}}};
}

// One sort key of one row. Kinds rank as SQLite orders them: NULL, numbers,
// texts, blobs. A text or blob holds its place among the column's distinct
// values (`i`), so rows compare by integers only.
struct Cell {
  uint8_t rank = 0;  // 0 null, 1 number, 2 text, 3 blob
  bool is_int = false;
  int64_t i = 0;
  double d = 0;
};

struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
};

// The distinct texts of one column (lowered for NOCASE keys), numbered as they
// first appear; `ranks()` then gives each number its place in byte order.
class TextDictionary {
 public:
  uint32_t intern(std::string_view bytes) {
    auto it = index_.find(bytes);
    if (it != index_.end()) return it->second;
    uint32_t n = static_cast<uint32_t>(texts_.size());
    texts_.emplace_back(bytes);
    index_.emplace(texts_.back(), n);
    return n;
  }
  std::vector<int64_t> ranks() const {
    std::vector<uint32_t> order(texts_.size());
    for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    // The texts are distinct: any sort gives the one order.
    tbb::parallel_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return texts_[a] < texts_[b]; });
    std::vector<int64_t> rank(texts_.size());
    for (size_t r = 0; r < order.size(); ++r) rank[order[r]] = static_cast<int64_t>(r);
    return rank;
  }
  void clear() {
    index_.clear();
    texts_.clear();
  }

 private:
  std::deque<std::string> texts_;  // stable addresses for the index's keys
  std::unordered_map<std::string_view, uint32_t, ViewHash, std::equal_to<>> index_;
};

Cell read_cell(const db::Statement& st, int col, bool nocase, TextDictionary& dict, std::string& lowered) {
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
      std::string_view bytes(p ? p : "", p ? n : 0);
      if (text && nocase) {
        lowered.assign(bytes);
        for (char& ch : lowered)
          if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch + 32);
        bytes = lowered;
      }
      // Texts and blobs share the column's dictionary: both order by bytes, and
      // the kind is compared first.
      c.rank = text ? 2 : 3;
      c.i = dict.intern(bytes);
      return c;
    }
    default: return c;
  }
}

int compare_cells(const Cell& a, const Cell& b) {
  if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
  if (a.rank == 0) return 0;
  if (a.rank == 1 && !(a.is_int && b.is_int)) {
    long double x = a.is_int ? static_cast<long double>(a.i) : a.d;
    long double y = b.is_int ? static_cast<long double>(b.i) : b.d;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
}

// Each album's name as a sort cell, by album id.
using AlbumNames = IdMap<Cell>;

AlbumNames album_name_cells(db::Connection& conn, TextDictionary& dict, std::string& lowered) {
  std::vector<std::pair<int64_t, Cell>> rows;
  auto st = conn.prepare("SELECT id, name FROM albums");
  while (st.step()) rows.emplace_back(st.get_i64(0), read_cell(st, 1, true, dict, lowered));
  std::vector<int64_t> rank = dict.ranks();
  for (auto& [id, c] : rows)
    if (c.rank >= 2) c.i = rank[static_cast<size_t>(c.i)];
  AlbumNames names;
  names.build(rows);
  return names;
}

struct Scratch {
  std::vector<int64_t> row_ids;
  std::vector<Cell> cells;
  std::vector<TextDictionary> dicts;
  std::string lowered;
  std::vector<uint32_t> order;
};

}  // namespace

std::string song_order_clause(const std::string& sort, bool desc) {
  const std::string d = desc ? "DESC" : "ASC";
  if (sort == "artist")
    return "s.artist COLLATE NOCASE " + d + ", al.name COLLATE NOCASE, s.disc_number, s.track_number";
  if (sort == "album") return "al.name COLLATE NOCASE " + d + ", s.disc_number, s.track_number";
  if (sort == "date_added") return "s.date_added " + d + ", s.id " + d;
  if (sort == "play_count") return "s.play_count " + d + ", s.last_played " + d;
  if (sort == "duration") return "s.duration " + d;
  if (sort == "year") return "s.year " + d + ", al.name COLLATE NOCASE, s.disc_number, s.track_number";
  return "s.title COLLATE NOCASE " + d;
}

namespace {

// Turns the key cells read for `keys` (k per row) into integers that compare as
// the values do: album ids become their album name's place, texts their place
// in their column's dictionary.
void rank_cells(db::Connection& conn, const std::vector<KeyColumn>& keys, std::vector<Cell>& cells, size_t rows,
                Scratch& scratch) {
  const size_t k = keys.size();
  for (size_t j = 0; j < k; ++j) {
    if (keys[j].album_name()) {
      AlbumNames names = album_name_cells(conn, scratch.dicts[j], scratch.lowered);
      for (size_t r = 0; r < rows; ++r) {
        Cell& c = cells[r * k + j];
        // An unknown album id reads as NULL, as the outer join of a song to a
        // vanished album would.
        const Cell* name = c.rank == 1 && c.is_int ? names.find(c.i) : nullptr;
        c = name ? *name : Cell{};
      }
      continue;
    }
    std::vector<int64_t> rank = scratch.dicts[j].ranks();
    for (size_t r = 0; r < rows; ++r) {
      Cell& c = cells[r * k + j];
      if (c.rank >= 2) c.i = rank[static_cast<size_t>(c.i)];
    }
  }
}

// Scratch space kept per thread between calls: on a library of 100,000 songs
// these are megabytes, and fresh memory costs a page fault per page on every
// call. Cleared, not freed.
Scratch& thread_scratch() {
  thread_local Scratch scratch;
  return scratch;
}

void reset_scratch(Scratch& scratch, size_t k, size_t expected) {
  scratch.row_ids.clear();
  scratch.cells.clear();
  scratch.order.clear();
  scratch.dicts.resize(k);
  for (auto& d : scratch.dicts) d.clear();
  scratch.row_ids.reserve(expected);
  scratch.cells.reserve(expected * k);
}

std::vector<int64_t> window(const std::vector<int64_t>& all, int64_t offset, int64_t limit) {
  size_t n = all.size();
  size_t begin = offset <= 0 ? 0 : std::min(n, static_cast<size_t>(offset));
  size_t end = limit < 0 ? n : std::min(n, begin + static_cast<size_t>(limit));
  return std::vector<int64_t>(all.begin() + static_cast<ptrdiff_t>(begin), all.begin() + static_cast<ptrdiff_t>(end));
}

// Every present row's keys read from the table and sorted here.
std::vector<int64_t> sorted_song_ids_by_table(db::Connection& conn, const OrderSpec& spec, bool desc, int64_t offset,
                                              int64_t limit) {
  std::string sql = "SELECT s.id";
  for (const auto& k : spec.keys) sql += std::string(", ") + (k.album_name() ? "s.album_id" : k.expr);
  sql += " FROM songs s WHERE +s.missing = 0";
  // Keys in one flat array of small fixed-size cells, k per row; each distinct
  // text is kept once, and the sort compares integers and moves row numbers only.
  const size_t k = spec.keys.size();
  size_t expected = 0;
  {
    auto count = conn.prepare("SELECT COUNT(*) FROM songs");
    count.step();
    expected = static_cast<size_t>(std::max<int64_t>(0, count.get_i64(0)));
  }
  Scratch& scratch = thread_scratch();
  reset_scratch(scratch, k, expected);
  std::vector<int64_t>& row_ids = scratch.row_ids;
  std::vector<Cell>& cells = scratch.cells;
  std::vector<uint32_t>& order = scratch.order;
  auto st = conn.prepare(sql);
  while (st.step()) {
    row_ids.push_back(st.get_i64(0));
    for (size_t j = 0; j < k; ++j)
      cells.push_back(read_cell(st, static_cast<int>(j + 1), spec.keys[j].nocase, scratch.dicts[j], scratch.lowered));
  }
  rank_cells(conn, spec.keys, cells, row_ids.size(), scratch);

  auto less = [&](uint32_t a, uint32_t b) {
    const Cell* ka = &cells[a * k];
    const Cell* kb = &cells[b * k];
    for (size_t j = 0; j < k; ++j) {
      int c = compare_cells(ka[j], kb[j]);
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
  // The keys end in the row id, so that no two rows tie and any sort gives the
  // one order: a whole order of 100,000 rows is sorted on every core. Rows read
  // from an index in the reverse of the order asked (a descending order by date
  // added) are only turned round.
  if (std::is_sorted(at(begin), at(end), [&](uint32_t a, uint32_t b) { return less(b, a); }))
    std::reverse(at(begin), at(end));
  else
    tbb::parallel_sort(at(begin), at(end), less);
  ids.reserve(end - begin);
  for (size_t i = begin; i < end; ++i) ids.push_back(row_ids[order[i]]);
  return ids;
}

// An index of present songs whose order is the leading keys of a sort: the
// first `lead` keys, all following the direction. Rows tying on those come
// together and are put in order by the other keys here.
struct IndexWalk {
  const char* index;
  size_t lead;
  // The index goes on with album_id, disc_number, track_number and the other
  // keys are the album's name, disc and track: within a group, each album's
  // rows come together and already in disc, track and id order, so only the
  // albums are put in order by name.
  bool album_runs = false;
};

std::optional<IndexWalk> index_walk(const std::string& sort) {
  if (sort == "artist") return IndexWalk{"songs_artist_order", 1};
  if (sort == "year") return IndexWalk{"songs_year_order", 1, true};
  if (sort == "album" || sort == "date_added" || sort == "play_count" || sort == "duration") return std::nullopt;
  return IndexWalk{"songs_title_order", 1};
}

// A descending order whose groups are put in order here anyway can walk its
// index backwards: its head is then the walk's head. (With no other keys the
// ties stay in ascending id order, which a backward walk does not give.)
bool walks_backwards(const OrderSpec& spec, const IndexWalk& walk, bool desc) {
  return desc && spec.keys.size() > walk.lead;
}

// The same value of the same kind: the rows of one album id. (Equal numbers of
// different kinds are apart here: their album names are looked up apart.)
bool same_cell(const Cell& a, const Cell& b) {
  return a.rank == b.rank && a.is_int == b.is_int && a.i == b.i && (a.is_int || a.d == b.d);
}

// Puts each range of `order` (rows of albums whose names tie) in order by the
// keys after the album's name (disc, track), then by id, reading those keys for
// these rows only.
void sort_ties(db::Connection& conn, const std::vector<KeyColumn>& rest, const std::vector<int64_t>& row_ids,
               std::vector<uint32_t>& order, const std::vector<std::pair<size_t, size_t>>& ties) {
  const size_t k = rest.size() - 1;
  std::vector<int64_t> ids;
  for (const auto& [from, to] : ties)
    for (size_t i = from; i < to; ++i) ids.push_back(row_ids[order[i]]);
  std::string sql = "SELECT id";
  for (size_t j = 1; j < rest.size(); ++j) sql += std::string(", ") + rest[j].expr;
  sql += " FROM songs s WHERE id IN (SELECT value FROM json_each(?1))";
  std::vector<TextDictionary> dicts(k);
  std::string lowered;
  std::vector<std::pair<int64_t, size_t>> found;  // (id, first of its k cells)
  std::vector<Cell> cells;
  {
    auto st = conn.prepare(sql);
    st.bind_values(db::json_id_array(ids));
    while (st.step()) {
      found.emplace_back(st.get_i64(0), cells.size());
      for (size_t j = 0; j < k; ++j)
        cells.push_back(read_cell(st, static_cast<int>(j + 1), rest[j + 1].nocase, dicts[j], lowered));
    }
  }
  for (size_t j = 0; j < k; ++j) {
    std::vector<int64_t> rank = dicts[j].ranks();
    for (size_t c = j; c < cells.size(); c += k)
      if (cells[c].rank >= 2) cells[c].i = rank[static_cast<size_t>(cells[c].i)];
  }
  std::unordered_map<int64_t, size_t> at(found.begin(), found.end());
  auto less = [&](uint32_t a, uint32_t b) {
    const Cell* ka = &cells[at.at(row_ids[a])];
    const Cell* kb = &cells[at.at(row_ids[b])];
    for (size_t j = 0; j < k; ++j) {
      int c = compare_cells(ka[j], kb[j]);
      if (c != 0) return c < 0;
    }
    return row_ids[a] < row_ids[b];
  };
  for (const auto& [from, to] : ties)
    std::sort(order.begin() + static_cast<ptrdiff_t>(from), order.begin() + static_cast<ptrdiff_t>(to), less);
}

// Whether the column holds the same value as `prev` (the row before's, as
// read) under the key's collation; `prev` is then this row's value. Rows of one
// group mostly repeat the bytes of the row before: those are neither copied
// nor folded.
bool repeats_value(const db::Statement& st, int col, bool nocase, SortValue& prev) {
  sqlite3_stmt* raw = st.raw();
  const int type = sqlite3_column_type(raw, col);
  if ((type == SQLITE_TEXT && prev.kind == SortValue::Kind::Text) ||
      (type == SQLITE_BLOB && prev.kind == SortValue::Kind::Blob)) {
    const void* p =
        type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(raw, col)) : sqlite3_column_blob(raw, col);
    std::string_view bytes =
        p ? std::string_view(static_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(raw, col)))
          : std::string_view();
    if (bytes == prev.text) return true;
  }
  SortValue current = read_sort_value(st, col);
  const bool same = compare_sort_values(prev, current, nocase) == 0;
  prev = std::move(current);
  return same;
}

// The whole order read along the sort's index: no pass over the table and no
// sort of every row. Nothing when the index is not there (a database whose
// indexes could not be made): the caller sorts itself. With `rows` above 0 the
// walk stops at the first group that starts at or after that many rows: the
// order's head, each of its groups whole (ascending, or descending when the
// walk goes backwards).
//
// Walking album runs, only the album of each row is read at first (`wide`
// false): disc and track are asked for afterwards for the rows of albums whose
// names tie, or, when those are many, the walk is done again reading them for
// every row.
std::optional<std::vector<int64_t>> walked_song_ids(db::Connection& conn, const OrderSpec& spec, const IndexWalk& walk,
                                                    bool desc, size_t rows = 0, bool wide = false) {
  const std::vector<KeyColumn> lead(spec.keys.begin(), spec.keys.begin() + static_cast<ptrdiff_t>(walk.lead));
  const std::vector<KeyColumn> all_rest(spec.keys.begin() + static_cast<ptrdiff_t>(walk.lead), spec.keys.end());
  const bool narrow = walk.album_runs && !wide && all_rest.size() > 1;
  // The other keys read along the walk.
  const std::vector<KeyColumn> rest(all_rest.begin(), narrow ? all_rest.begin() + 1 : all_rest.end());
  const bool backwards = walks_backwards(spec, walk, desc);
  std::string sql = "SELECT s.id";
  for (const auto& key : lead) sql += std::string(", ") + key.expr;
  for (const auto& key : rest) sql += std::string(", ") + (key.album_name() ? "s.album_id" : key.expr);
  sql += std::string(" FROM songs s INDEXED BY ") + walk.index + " WHERE s.missing = 0 ORDER BY ";
  for (size_t j = 0; j < lead.size(); ++j)
    sql += std::string(j ? ", " : "") + lead[j].expr + (lead[j].nocase ? " COLLATE NOCASE" : "") +
           (backwards ? " DESC" : "");
  // With no other keys the index's own order (its keys, then the row id) is the
  // whole order.
  if (rest.empty()) sql += ", s.id";
  // Albums' rows in the index's order, asked for by name (the index gives it).
  if (walk.album_runs)
    for (const char* column : {"s.album_id", "s.disc_number", "s.track_number", "s.id"})
      sql += std::string(", ") + column + (backwards ? " DESC" : "");
  std::optional<db::Statement> st;
  try {
    st.emplace(conn.prepare(sql));
  } catch (const AppError&) {
    return std::nullopt;
  }

  Scratch& scratch = thread_scratch();
  reset_scratch(scratch, rest.size(), 0);
  std::vector<int64_t>& row_ids = scratch.row_ids;
  std::vector<Cell>& cells = scratch.cells;
  std::vector<size_t> starts;  // the first row of each group of rows tying on the leading keys
  std::vector<SortValue> previous(lead.size());
  while (st->step()) {
    bool same = !row_ids.empty();
    for (size_t j = 0; j < lead.size(); ++j)
      if (!repeats_value(*st, static_cast<int>(j + 1), lead[j].nocase, previous[j])) same = false;
    if (!same && rows > 0 && row_ids.size() >= rows) break;
    if (!same) starts.push_back(row_ids.size());
    row_ids.push_back(st->get_i64(0));
    for (size_t j = 0; j < rest.size(); ++j)
      cells.push_back(
          read_cell(*st, static_cast<int>(lead.size() + j + 1), rest[j].nocase, scratch.dicts[j], scratch.lowered));
  }
  const size_t n = row_ids.size();
  starts.push_back(n);
  const size_t k = rest.size();
  const size_t groups = starts.size() - 1;
  // A backward walk gives each group's rows last to first: turned back, they
  // come in the index's order.
  if (backwards) {
    for (size_t g = 0; g < groups; ++g) {
      for (size_t a = starts[g], b = starts[g + 1]; a + 1 < b; ++a, --b) {
        std::swap(row_ids[a], row_ids[b - 1]);
        std::swap_ranges(cells.begin() + static_cast<ptrdiff_t>(a * k),
                         cells.begin() + static_cast<ptrdiff_t>((a + 1) * k),
                         cells.begin() + static_cast<ptrdiff_t>((b - 1) * k));
      }
    }
  }
  // Where each album's rows begin, read before the album ids become names.
  std::vector<uint8_t> run_start;
  if (walk.album_runs && k > 0) {
    run_start.assign(n, 0);
    for (size_t g = 0; g < groups; ++g)
      for (size_t i = starts[g]; i < starts[g + 1]; ++i)
        run_start[i] = i == starts[g] || !same_cell(cells[i * k], cells[(i - 1) * k]);
  }
  std::vector<uint32_t>& order = scratch.order;
  order.resize(n);
  for (size_t i = 0; i < n; ++i) order[i] = static_cast<uint32_t>(i);
  if (k > 0) {
    rank_cells(conn, rest, cells, n, scratch);
    auto less = [&](uint32_t a, uint32_t b) {
      for (size_t j = 0; j < k; ++j) {
        int c = compare_cells(cells[a * k + j], cells[b * k + j]);
        if (c != 0) return c < 0;
      }
      return row_ids[a] < row_ids[b];
    };
    std::vector<std::pair<size_t, size_t>> runs;  // [begin, end) of one album's rows
    std::vector<std::pair<size_t, size_t>> ties;  // places in `order` of albums whose names tie, not yet sorted
    for (size_t g = 0; g < groups; ++g) {
      const size_t b = starts[g], e = starts[g + 1];
      if (e - b < 2) continue;
      if (run_start.empty()) {
        std::sort(order.begin() + static_cast<ptrdiff_t>(b), order.begin() + static_cast<ptrdiff_t>(e), less);
        continue;
      }
      runs.clear();
      for (size_t i = b; i < e; ++i) {
        if (run_start[i]) runs.emplace_back(i, i);
        runs.back().second = i + 1;
      }
      // The albums by name; albums whose names tie have their rows merged by
      // the other keys.
      std::stable_sort(runs.begin(), runs.end(), [&](const auto& x, const auto& y) {
        return compare_cells(cells[x.first * k], cells[y.first * k]) < 0;
      });
      size_t out = b;
      for (size_t r = 0; r < runs.size();) {
        size_t t = r + 1;
        while (t < runs.size() && compare_cells(cells[runs[t].first * k], cells[runs[r].first * k]) == 0) ++t;
        const size_t from = out;
        for (size_t x = r; x < t; ++x)
          for (size_t i = runs[x].first; i < runs[x].second; ++i) order[out++] = static_cast<uint32_t>(i);
        if (t - r > 1) {
          if (narrow)
            ties.emplace_back(from, out);
          else
            std::sort(order.begin() + static_cast<ptrdiff_t>(from), order.begin() + static_cast<ptrdiff_t>(out), less);
        }
        r = t;
      }
    }
    if (!ties.empty()) {
      size_t tied = 0;
      for (const auto& [from, to] : ties) tied += to - from;
      if (tied > std::max<size_t>(1024, n / 16)) return walked_song_ids(conn, spec, walk, desc, rows, true);
      sort_ties(conn, all_rest, row_ids, order, ties);
    }
  }
  std::vector<int64_t> ids;
  ids.reserve(n);
  // Descending on a forward walk: the groups go last to first; within a group
  // the other keys and the id stay ascending.
  for (size_t g = 0; g < groups; ++g) {
    size_t group = (desc && !backwards) ? groups - 1 - g : g;
    for (size_t i = starts[group]; i < starts[group + 1]; ++i) ids.push_back(row_ids[order[i]]);
  }
  return ids;
}

}  // namespace

bool reads_page_by_index(const std::string& sort, bool desc) {
  std::optional<IndexWalk> walk = index_walk(sort);
  return walk && (!desc || walks_backwards(order_spec(sort), *walk, desc));
}

std::vector<int64_t> sorted_song_ids(db::Connection& conn, const std::string& sort, bool desc, int64_t offset,
                                     int64_t limit) {
  OrderSpec spec = order_spec(sort);
  if (auto walk = index_walk(sort)) {
    // A window of an order walked from its head needs the head only.
    size_t rows = 0;
    if ((!desc || walks_backwards(spec, *walk, desc)) && limit >= 0)
      rows = static_cast<size_t>(std::max<int64_t>(0, offset)) + static_cast<size_t>(limit);
    if (auto ids = walked_song_ids(conn, spec, *walk, desc, rows)) {
      if (offset <= 0 && limit < 0) return std::move(*ids);
      return window(*ids, offset, limit);
    }
  }
  return sorted_song_ids_by_table(conn, spec, desc, offset, limit);
}

}  // namespace orvanta::library
