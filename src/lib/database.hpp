#pragma once
// Opening library.db and bringing its schema up to date.
#include <string>

#include "lib/db.hpp"

namespace orvanta {

inline constexpr int kSchemaVersion = 6;

// Opens (creating when needed) with a 15 s busy timeout, WAL, synchronous NORMAL
// and foreign keys on. Throws AppError(Sql).
db::Connection open_database(const std::string& path);

// Brings the schema to version 6; each step commits by itself. Throws AppError(Sql).
void migrate_database(db::Connection& conn);

int schema_version(db::Connection& conn);

}  // namespace orvanta
