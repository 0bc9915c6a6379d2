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
      db::Connection side = open_side_reader(state.db_path.string());
      read(state, side);
    } catch (const std::exception& e) {
      std::cerr << "warming " << what << ": " << e.what() << std::endl;
    }
    // The side connection's pages are freed with it.
    heap::give_back();
  });
}

}  // namespace orvanta::library
