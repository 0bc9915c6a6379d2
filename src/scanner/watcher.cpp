#include "scanner/watcher.hpp"

namespace orvanta::scanner {

void start_folder_watcher(AppState&) {}

}  // namespace orvanta::scanner
