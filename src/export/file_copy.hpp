#pragma once
// Copying one song file as fast as its filesystems allow.
#include <filesystem>
#include <functional>

namespace orvanta::exports {

// Copies `source` (symlinks followed; it must be a regular file) to `target`,
// which is replaced when it exists (the entry itself, never a file it links to).
// The data is cloned where the filesystem shares blocks (FICLONE), else copied
// in the kernel (copy_file_range), else read and written. The permission bits
// and extended attributes follow where the target's filesystem accepts them: a
// FAT drive refusing them does not fail the copy. Throws AppError(Io) with the
// system's text. Anything but a regular file is refused before a byte is read,
// without waiting (a FIFO never holds the copy).
//
// `stop`, when given, is asked between pieces of a few megabytes (a clone is one
// step); when it answers true the copy ends with CopyStopped, the target left as
// far as it got.
using StopRequest = std::function<bool()>;
struct CopyStopped {};
void copy_file_fast(const std::filesystem::path& source, const std::filesystem::path& target,
                    const StopRequest& stop = {});

}  // namespace orvanta::exports
