#pragma once
// Copying one song file as fast as its filesystems allow.
#include <filesystem>

namespace orvanta::exports {

// Copies `source` (symlinks followed; it must be a regular file) to `target`,
// which is replaced when it exists (the entry itself, never a file it links to).
// The data is cloned where the filesystem shares blocks (FICLONE), else copied
// in the kernel (copy_file_range), else read and written. The permission bits
// and extended attributes follow where the target's filesystem accepts them: a
// FAT drive refusing them does not fail the copy. Throws AppError(Io) with the
// system's text.
void copy_file_fast(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace orvanta::exports
