#include "app/warming.hpp"

#include "lib/current_version.hpp"
#include "library/playlists.hpp"
#include "library/warm_reads.hpp"
#include "stats/library_view.hpp"

namespace orvanta {

void start_warming(AppState& state, shell::EventHub& hub) {
  // One after another on one connection, so that warming takes one core from
  // the page's commands: first the album grid, the longest of the page's first
  // asks (read back as kept at the last stop while the library is unchanged;
  // its first song page is read along an index and waits for nothing), then
  // the whole title order, then the statistics' view, then the longest
  // playlists' texts (their first open reads 10,000 songs).
  library::warm_on_side(state, "start-up reads", [](AppState& app, db::Connection& side) {
    current_version(app);  // opens its connection now, not at the page's first ask
    library::warm_album_list(app, side, "name");
    library::warm_song_order(app, side, "title", false);
    stats::keep_library_view_ahead(app, side);
    library::warm_long_lists(app, side);
  });
  // Every write path that changes the library says so with this event (a scan,
  // the watcher, tag edits, the folder list), after its writes are committed.
  hub.on_emit([&state](const std::string&, const std::string& event, const Json&) {
    if (event == "library-changed") {
      stats::warm_library_view(state);
      library::warm_long_lists_again(state);
    }
  });
}

}  // namespace orvanta
