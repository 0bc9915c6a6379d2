#include "tags/library_tidy.hpp"

namespace orvanta::tags {

void run_library_tidy(db::Connection& conn) {
  // Wired to the scan's clean-up batch once it is published.
  (void)conn;
}

}  // namespace orvanta::tags
