#pragma once
// The /asset route: files inside the file-serving scope, with single byte ranges.
#include <string_view>

#include "shell/bridge_link.hpp"

namespace orvanta {
class FileScope;
}

namespace orvanta::shell {

// Answers GET and HEAD of /asset/<encoded path>; false when the connection is to be closed.
bool serve_file(Exchange& x, const FileScope& scope, const Request& req, std::string_view encoded_path,
                bool body_unread);

}  // namespace orvanta::shell
