#pragma once
// Songs on the clipboard as files: a folder named after the selection, in the
// cache folder's `clipboard` folder, holding hard links under the export's
// numbered names and an .m3u playlist; the songs' own files when they cannot be
// linked (another disk).
#include <cstdint>
#include <string>
#include <vector>

#include "lib/json.hpp"

namespace orvanta {
struct AppState;
}

namespace orvanta::exports {

struct CopyResult {
  uint64_t files = 0;     // songs found for the ids
  bool numbered = false;  // the clipboard holds the selection folder (else the songs' own files)
};
Json copy_result_json(const CopyResult& r);

// Calls are served one at a time: each empties the clipboard folder first, and
// one must not empty it under another that is still linking or offering it.
CopyResult copy_songs_to_clipboard(AppState& app, const std::vector<int64_t>& ids, const std::string& name);

}  // namespace orvanta::exports
