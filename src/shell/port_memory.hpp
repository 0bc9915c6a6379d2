#pragma once
// The bridge's port from launch to launch, kept in a small file in the data folder,
// so the page's origin (and with it its local storage) stays the same.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace orvanta::shell {

// The port written last time; nullopt when the file is missing or unreadable.
std::optional<uint16_t> read_remembered_port(const std::filesystem::path& file);
// Writes the port (creating the folder); a failure is reported on standard error only.
void remember_port(const std::filesystem::path& file, uint16_t port);

}  // namespace orvanta::shell
