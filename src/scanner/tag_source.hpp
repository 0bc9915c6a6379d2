#pragma once
// What the file reader needs of one audio file, read through the tag layer of
// src/tags with a read-only open (a read-write open would wake the folder watcher).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tags/tag_access.hpp"

namespace orvanta::scanner {

// The items of the chosen tag (the primary tag of the format, else the first
// one in the file); each the first value of its key, as it stands in the tag.
struct TagTexts {
  std::optional<std::string> title, artist, album, album_artist, composer, genre;
  std::optional<std::string> date, year;
  std::optional<std::string> track, disc;
};

struct FileTags {
  double duration = 0;                  // seconds
  std::optional<TagTexts> tag;          // none: the file has no tag
  std::vector<tags::Picture> pictures;  // every tag's pictures, in tag order
};

// None when the file cannot be opened or parsed.
std::optional<FileTags> read_file_tags_readonly(const std::filesystem::path& path);

}  // namespace orvanta::scanner
