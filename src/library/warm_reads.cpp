#include "library/warm_reads.hpp"

#include <iostream>
#include <stop_token>
#include <utility>

#include "lib/database.hpp"
#include "lib/heap.hpp"

namespace orvanta::library {

void read_on_side(AppState& state, const std::string& what, const SideRead& read) {
  try {
    db::Connection side = open_side_reader(state.db_path.string());
    read(state, side);
  } catch (const std::exception& e) {
    std::cerr << "warming " << what << ": " << e.what() << std::endl;
  }
  // The side connection's pages are freed with it.
  heap::give_back();
}

void warm_on_side(AppState& state, std::string what, SideRead read) {
  try {
    // Nothing starts once the way out has begun: the reads are only ahead of time.
    state.jobs.start(
        [&state, what = std::move(what), read = std::move(read)](std::stop_token) { read_on_side(state, what, read); });
  } catch (const std::exception& e) {
    std::cerr << "warming " << what << ": " << e.what() << std::endl;
  }
}

}  // namespace orvanta::library
