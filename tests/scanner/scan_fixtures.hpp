#pragma once
// The committed audio fixtures and small helpers to lay out a library folder.
#include <filesystem>
#include <string>

namespace orvanta::test {

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(ORVANTA_SOURCE_DIR) / "tests/fixtures/audio" / name;
}

// Copies a fixture to `to`, creating its folders.
inline void copy_fixture(const std::string& name, const std::filesystem::path& to) {
  std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(fixture(name), to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace orvanta::test
