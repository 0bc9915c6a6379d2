#pragma once
// Reading a file's tags into TagFields and writing a TagPatch into a file.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tags/tag_fields.hpp"

namespace orvanta::tags {

using Bytes = std::vector<unsigned char>;

struct FileTags {
  TagFields fields;
  std::optional<Bytes> cover;  // first front cover, else first picture
};

// Throws AppError(Msg) "Can't read tags: {}".
FileTags read_file_tags(const std::string& path);

// What a write does with the front cover: follow the patch (every write but an
// undo), remove it, or set the given picture.
struct RestoreCover {
  enum class Mode { FollowPatch, Remove, Set } mode = Mode::FollowPatch;
  Bytes data;
};

// Applies the patch to one file and saves it through a copy renamed over the
// original, so the file is whole after any failure. Throws AppError(Msg) with one
// of "Can't read tags: {}", "This file type can't hold tags", "\"{}\" isn't a
// number", "Can't read the image: {}", "Can't write tags: {}".
void write_file_tags(const std::string& path, const TagPatch& patch, const RestoreCover& restore = {});

// The cover picture named by a patch: a regular file of at most 20 MiB whose first
// bytes say PNG, GIF, BMP or JPEG. Throws AppError(Msg) "Can't read the image: {}".
Bytes read_artwork_image(const std::string& path);

inline constexpr size_t kMaxArtworkBytes = 20u << 20;

}  // namespace orvanta::tags
