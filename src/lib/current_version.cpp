/*
 * Reads the data version over a query-only connection of its own, opened at first use and kept
 * under the version_reader lock.
 */
#include "lib/current_version.hpp"

#include "lib/database.hpp"

namespace orvanta {

std::optional<DataVersion> current_version(AppState& app) {
  auto reader = app.version_reader.lock();
  if (reader->unavailable) return std::nullopt;
  try {
    if (!reader->conn) {
      reader->conn.emplace(open_database(app.db_path.string()));
      reader->conn->exec("PRAGMA query_only = 1");
    }
    std::optional<DataVersion> v = data_version_of(*reader->conn);
    if (v && v->whole == -1) return v;
  } catch (const std::exception&) {
    reader->conn.reset();
    // Later calls stop at this flag instead of trying to open again.
    reader->unavailable = true;
  }
  return std::nullopt;
}

}  // namespace orvanta
