#pragma once
// Ejecting a removable drive with udisks: the filesystem mounted at a folder is
// unmounted, then its drive powered off, with the `udisksctl` tool. Not GTK:
// both the desktop and the headless platform use it.
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::shell {

// The device mounted at `mount_point` according to mountinfo text (the format of
// /proc/self/mountinfo; the last mount on that folder wins), or nullopt.
std::optional<std::string> mounted_device(std::string_view mountinfo, const std::string& mount_point);

// Unmounts the drive mounted at `mount_point` and powers it off. nullopt when it
// was unmounted; otherwise why not (the tool's error output, trimmed; may be
// empty). A drive that cannot be powered off once unmounted counts as ejected:
// it is safe to unplug. Throws AppError(Io) when the tool cannot be started.
std::optional<std::string> eject_with_udisks(const std::string& mount_point);

// The same for a block device ("/dev/sdb1"): `udisksctl unmount`, then `udisksctl power-off`.
std::optional<std::string> eject_block_device(const std::string& device);

}  // namespace orvanta::shell
