#pragma once
// Writing a whole file so that nobody ever sees it half-written: the bytes go to a
// hidden temporary file beside the target, which is then renamed over it.
#include <filesystem>
#include <string_view>

namespace orvanta {

// Creates or replaces `target` with `bytes` (permission bits 0666 before the
// file-creation mask). On failure the target is as it was and the temporary file
// is gone; throws AppError(Io) with the system's text.
void write_file_replacing(const std::filesystem::path& target, std::string_view bytes);

}  // namespace orvanta
