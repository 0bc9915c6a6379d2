#pragma once
// Rewriting a user's file without ever leaving it half-written: the change is made
// in a copy beside the original, flushed, and renamed over it.
#include <filesystem>
#include <functional>
#include <string>

namespace orvanta::tags {

// Copies `target` (symlinks followed) to a new hidden file in the same folder with
// the same extension and permissions, lets `edit` change the copy, flushes it and
// renames it over the original. `edit` reports failure by throwing; then, as on any
// failure, the copy is removed and the original is untouched. Copy, flush and
// rename failures throw AppError(Io) with the system's text.
void replace_via_copy(const std::filesystem::path& target, const std::function<void(const std::string& copy)>& edit);

// Tests only: called on the copy after `edit` and before the flush; it may damage
// the copy and throw to play a failed save. Pass nullptr to clear.
void set_replace_fault_for_tests(std::function<void(const std::string& copy)> fault);

}  // namespace orvanta::tags
