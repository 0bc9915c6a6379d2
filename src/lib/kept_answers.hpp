#pragma once
// Answers kept in the library file from one run of the program to the next,
// beside the change counts they were read at (lib/data_versions.hpp). Computing
// the album grid of 100,000 songs on a cold start takes longer than the page
// waits for its first answers; kept here, it is read back in a few milliseconds.
// A kept answer is found only while the aspects it reads still have the counts
// it was kept at, so no write path has to drop it. Being in the same file as the
// data, it never gets ahead of or behind it: a library file put back from a copy
// brings the answers kept with it.
#include <optional>
#include <string>
#include <string_view>

#include "lib/data_versions.hpp"
#include "lib/db.hpp"

namespace orvanta {

// The table's statement: not one of the counted tables, so keeping an answer
// moves no count.
extern const char* const kKeptAnswersTableSql;

// The answer kept for `key`, when the aspects in `reads` have not moved since.
std::optional<std::string> kept_answer(db::Connection& conn, const std::string& key, Reads reads);

// The same without reading the answer: whether one would be found.
bool has_kept_answer(db::Connection& conn, const std::string& key, Reads reads);

// Keeps `text`, read at `v`, for `key`. Nothing is written when the aspects in
// `reads` have moved since `v` (the text is out of date already) or when a text
// is kept for them already. True when the text was written.
bool keep_answer(db::Connection& conn, const std::string& key, const DataVersion& v, Reads reads,
                 std::string_view text);

// Keeps `text` for `key` at the counts as they stand, inside the write
// transaction the caller has open: for an answer about what that transaction
// leaves, kept or undone with it. False, keeping nothing, when there are no
// counts that cover the schema.
bool keep_answer_in_transaction(db::Connection& conn, const std::string& key, std::string_view text);

}  // namespace orvanta
