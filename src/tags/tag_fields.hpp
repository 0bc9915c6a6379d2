#pragma once
// The tag records: TagFields (a file's current values as the page sees them) and
// TagPatch (a change to them), with their JSON forms and the number rule.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "lib/json.hpp"

namespace orvanta::tags {

struct TagFields {
  std::optional<std::string> title, artist, album, album_artist, composer, genre;
  std::optional<int64_t> year, track, disc;
  std::optional<std::string> lyrics;
  bool has_artwork = false;

  bool operator==(const TagFields&) const = default;
};

Json tag_fields_json(const TagFields& f);
// The reverse, for backups read back; throws std::invalid_argument with the reason.
TagFields tag_fields_from_json(const Json& j);

struct TagPatch {
  std::optional<std::string> title, artist, album, album_artist, composer, genre;
  std::optional<std::string> year, track, disc;
  std::optional<std::string> lyrics;
  std::optional<std::string> artwork_path;
  bool clear_artwork = false;
};

// Reads a patch object from the page: absent or null keys stay absent; a value of
// another JSON type throws std::invalid_argument with the reason; unknown keys are ignored.
TagPatch tag_patch_from_json(const Json& j);

// The patch field named by a page key ("title", "albumArtist", ...), or nullptr.
std::optional<std::string>* patch_text_field(TagPatch& p, const std::string& key);

// year / track / disc texts: keep (absent), clear (blank) or set a number.
struct NumberEdit {
  enum class Kind { Keep, Clear, Set } kind = Kind::Keep;
  uint32_t value = 0;
};
// Throws AppError(Msg) "\"{}\" isn't a number" with the trimmed text.
NumberEdit parse_tag_number(const std::optional<std::string>& text);

// The leading year of a date text ("2019", "2019-05-03", "2019-05-03T10:00"); nullopt
// when it does not start with a four-digit year or the year is 0.
std::optional<int64_t> year_of_date(const std::string& text);

// A track or disc text to its number: "+7" and "7" give 7; "3/12" gives 3 (a total
// after a slash is not part of the number); anything else gives nullopt.
std::optional<int64_t> parse_item_number(const std::string& text);

}  // namespace orvanta::tags
