#pragma once
// A check of an MP4 file's box tree before its tags are rewritten: every box lies
// inside its container, and the chunk-offset tables the tag writer rewrites hold
// no more entries than their boxes have room for.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvanta::tags {

// Reads up to n bytes at offset into out; returns how many it read.
using ReadAt = std::function<size_t(uint64_t offset, unsigned char* out, size_t n)>;

// What is wrong with the box tree of a file of `size` bytes, or nullopt when it is sound.
std::optional<std::string> mp4_structure_fault(const ReadAt& read, uint64_t size);

// The same for a file on disk (opened without blocking); a file that cannot be
// read is reported as a fault.
std::optional<std::string> mp4_file_structure_fault(const std::string& path);

}  // namespace orvanta::tags
