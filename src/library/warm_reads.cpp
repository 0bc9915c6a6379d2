#include "library/warm_reads.hpp"

#include <iostream>
#include <utility>

#include "lib/database.hpp"
#include "lib/heap.hpp"
#include "lib/runtime.hpp"

namespace orvanta::library {

void warm_on_side(AppState& state, std::string what, std::function<void(AppState&, db::Connection&)> read) {
  runtime::post_blocking([&state, what = std::move(what), read = std::move(read)] {
    try {
      db::Connection side = open_database(state.db_path.string());
      side.exec("PRAGMA query_only = 1");
      // Its page cache starts empty: the pages it reads once are mapped from the
      // file instead of copied into it.
      side.exec("PRAGMA mmap_size = 268435456");
      read(state, side);
    } catch (const std::exception& e) {
      std::cerr << "warming " << what << ": " << e.what() << std::endl;
    }
    // The side connection's pages are freed with it.
    heap::give_back();
  });
}

}  // namespace orvanta::library
