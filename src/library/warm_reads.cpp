#include "library/warm_reads.hpp"

#include <iostream>

#include "lib/database.hpp"
#include "lib/heap.hpp"
#include "lib/runtime.hpp"

namespace orvanta::library {

void warm_library_reads(AppState& state) {
  runtime::post_blocking([&state] {
    try {
      db::Connection side = open_database(state.db_path.string());
      side.exec("PRAGMA query_only = 1");
      // Its page cache starts empty: the pages it reads once are mapped from the
      // file instead of copied into it.
      side.exec("PRAGMA mmap_size = 268435456");
      warm_song_order(state, side, "title", false);
      warm_album_list(state, side, "name");
    } catch (const std::exception& e) {
      // Nothing is lost: the commands compute these themselves.
      std::cerr << "warming: " << e.what() << std::endl;
    }
    // The side connection's pages are freed with it.
    heap::give_back();
  });
}

}  // namespace orvanta::library
