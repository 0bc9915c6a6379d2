#pragma once
// Pure rules of the file reader: tag text clean-up, the title and track number a
// file name gives, disc folders, track and year texts, cover names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::scanner {

// White space trimmed at both ends, then U+0000 trimmed at both ends of what is
// left; an empty result is absent.
std::optional<std::string> clean_tag_text(const std::optional<std::string>& text);

struct StemFallback {
  std::string title;
  std::optional<int64_t> track;
};
// "01 - Intro" gives Intro and 1; "2021 Mix" gives "2021 Mix" and no track.
StemFallback title_from_stem(std::string_view stem);

// True when a folder name marks one disc of an album: "CD1", "Disc 2", "disk03".
bool is_disc_folder_name(std::string_view name);

// A tag's track or disc number text: "3", "+3" and "3/10" give 3; anything else none.
std::optional<int64_t> parse_number_text(std::string_view text);

// The year of a date text read leniently: "2021", "2021-05-04", "2021-05-04T10:00".
// A year of 0 or an unreadable text gives none.
std::optional<int64_t> parse_year_text(std::string_view text);

// The cover file extension for a picture's MIME type.
std::string_view artwork_extension(std::string_view mime);

// Folder cover names: the exact stems of the first pass and the prefix of the second.
bool is_cover_stem(std::string_view lower_stem);
bool is_albumart_prefixed(std::string_view lower_stem);

// ASCII lower-casing (other bytes unchanged).
std::string ascii_lower(std::string_view text);

}  // namespace orvanta::scanner
