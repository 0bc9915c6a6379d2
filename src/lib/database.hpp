#pragma once
// Opening library.db and bringing its schema up to date.
#include <string>

#include "lib/db.hpp"

namespace orvanta {

inline constexpr int kSchemaVersion = 6;

// Opens (creating when needed) with a 15 s busy timeout, WAL, synchronous NORMAL
// and foreign keys on. Throws AppError(Sql).
db::Connection open_database(const std::string& path);

// A read-only connection of its own for long reads beside the main one: its
// page cache starts empty, so the pages it reads once are mapped from the file
// instead of copied into it.
db::Connection open_side_reader(const std::string& path);

// Brings the schema to version 6; each step commits by itself. Throws AppError(Sql).
void migrate_database(db::Connection& conn);

int schema_version(db::Connection& conn);

}  // namespace orvanta
