/*
 * Converts tag values between three forms: the JSON of a backup or a page request, the optional
 * fields of the two records, and the free text in which numbers and dates arrive. TagFields makes
 * a round trip, so its writer and reader must agree on each key, while TagPatch is only read here.
 * A patch keeps year, track and disc as text, and parse_tag_number later turns that text into
 * keep, clear or set. Malformed JSON throws std::invalid_argument and a bad number in a patch
 * throws AppError, but the two readers of stored tag text answer nullopt instead.
 */
#include "tags/tag_fields.hpp"

#include <charconv>

#include "lib/app_error.hpp"
#include "lib/commands.hpp"
#include "lib/text.hpp"

namespace orvanta::tags {

namespace {

Json opt_json(const std::optional<std::string>& s) { return s ? Json(*s) : Json(nullptr); }
Json opt_json(const std::optional<int64_t>& n) { return n ? Json(*n) : Json(nullptr); }

// Null and missing differ here: null is how an empty field is stored, while a missing key means
// the text is not a complete record, so it throws.
std::optional<std::string> opt_text(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) throw std::invalid_argument(std::string("missing field `") + key + "`");
  if (it->is_null()) return std::nullopt;
  if (!it->is_string()) throw std::invalid_argument(commands::type_reason(*it, "a string"));
  return it->get<std::string>();
}

std::optional<int64_t> opt_int(const Json& j, const char* key) {
  auto it = j.find(key);
  if (it == j.end()) throw std::invalid_argument(std::string("missing field `") + key + "`");
  if (it->is_null()) return std::nullopt;
  // The value goes through the list reader as a list of one, and front() takes the single number
  // back out.
  return commands::json_i64_list(Json::array({*it})).front();
}

// Digits only (an optional leading plus), at most 4294967295.
std::optional<uint32_t> parse_u32(std::string_view t) {
  // std::from_chars accepts no leading plus, so it is dropped first; a lone "+" is then empty and
  // gives nullopt, and "++7" fails the digit check.
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  for (char c : t)
    if (c < '0' || c > '9') return std::nullopt;
  uint32_t v = 0;
  // Overflow is reported through ec, so 4294967296 gives nullopt rather than a wrapped value;
  // leading zeros are fine, "007" gives 7.
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  if (ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

}  // namespace

// Absent values are written as null, never left out, because tag_fields_from_json rejects a record
// with a missing key.
Json tag_fields_json(const TagFields& f) {
  Json j = Json::object();
  j["title"] = opt_json(f.title);
  j["artist"] = opt_json(f.artist);
  j["album"] = opt_json(f.album);
  j["albumArtist"] = opt_json(f.album_artist);
  j["composer"] = opt_json(f.composer);
  j["genre"] = opt_json(f.genre);
  j["year"] = opt_json(f.year);
  j["track"] = opt_json(f.track);
  j["disc"] = opt_json(f.disc);
  j["lyrics"] = opt_json(f.lyrics);
  j["hasArtwork"] = f.has_artwork;
  return j;
}

TagFields tag_fields_from_json(const Json& j) {
  if (!j.is_object()) throw std::invalid_argument(commands::type_reason(j, "struct TagFields"));
  TagFields f;
  f.title = opt_text(j, "title");
  f.artist = opt_text(j, "artist");
  f.album = opt_text(j, "album");
  f.album_artist = opt_text(j, "albumArtist");
  f.composer = opt_text(j, "composer");
  f.genre = opt_text(j, "genre");
  f.year = opt_int(j, "year");
  f.track = opt_int(j, "track");
  f.disc = opt_int(j, "disc");
  f.lyrics = opt_text(j, "lyrics");
  auto it = j.find("hasArtwork");
  if (it == j.end()) throw std::invalid_argument("missing field `hasArtwork`");
  if (!it->is_boolean()) throw std::invalid_argument(commands::type_reason(*it, "a boolean"));
  f.has_artwork = it->get<bool>();
  return f;
}

// The pointer leads into `p` and is valid only as long as `p` is. clearArtwork has no entry, being
// a bool rather than a text.
std::optional<std::string>* patch_text_field(TagPatch& p, const std::string& key) {
  if (key == "title") return &p.title;
  if (key == "artist") return &p.artist;
  if (key == "album") return &p.album;
  if (key == "albumArtist") return &p.album_artist;
  if (key == "composer") return &p.composer;
  if (key == "genre") return &p.genre;
  if (key == "year") return &p.year;
  if (key == "track") return &p.track;
  if (key == "disc") return &p.disc;
  if (key == "lyrics") return &p.lyrics;
  if (key == "artworkPath") return &p.artwork_path;
  return nullptr;
}

TagPatch tag_patch_from_json(const Json& j) {
  if (!j.is_object()) throw std::invalid_argument(commands::type_reason(j, "struct TagPatch"));
  TagPatch p;
  // Each key listed here must also be known to patch_text_field, whose result is dereferenced
  // unchecked below.
  for (const char* key : {"title", "artist", "album", "albumArtist", "composer", "genre", "year", "track", "disc",
                          "lyrics", "artworkPath"}) {
    auto it = j.find(key);
    // An empty string is not skipped: it stays in the patch as a present value, which for a year,
    // track or disc means clear.
    if (it == j.end() || it->is_null()) continue;
    if (!it->is_string()) throw std::invalid_argument(commands::type_reason(*it, "a string"));
    *patch_text_field(p, key) = it->get<std::string>();
  }
  if (p.artwork_path) commands::check_path_text(*p.artwork_path);
  auto it = j.find("clearArtwork");
  if (it != j.end()) {
    if (!it->is_boolean()) throw std::invalid_argument(commands::type_reason(*it, "a boolean"));
    p.clear_artwork = it->get<bool>();
  }
  return p;
}

// " 12 " sets 12 and "  " clears, but "3/12" throws, since totals are accepted only by
// parse_item_number.
NumberEdit parse_tag_number(const std::optional<std::string>& text) {
  if (!text) return {};
  std::string_view t = text::trim_white(*text);
  if (t.empty()) return {NumberEdit::Kind::Clear, 0};
  if (auto v = parse_u32(t)) return {NumberEdit::Kind::Set, *v};
  throw AppError::msg("\"" + std::string(t) + "\" isn't a number");
}

std::optional<int64_t> year_of_date(const std::string& text) {
  std::string_view t = text::trim_white(text);
  if (t.size() < 4) return std::nullopt;
  for (int i = 0; i < 4; ++i)
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
  // A fifth digit means the first four are not a year on their own: "2019-05" passes, "20190503"
  // does not.
  if (t.size() > 4 && t[4] >= '0' && t[4] <= '9') return std::nullopt;
  int64_t y = (t[0] - '0') * 1000 + (t[1] - '0') * 100 + (t[2] - '0') * 10 + (t[3] - '0');
  if (y == 0) return std::nullopt;
  return y;
}

std::optional<int64_t> parse_item_number(const std::string& text) {
  std::string_view t = text::trim_white(text);
  // Trimmed again because "3 / 12" leaves "3 " before the slash; "/12" leaves nothing and gives
  // nullopt.
  if (auto slash = t.find('/'); slash != std::string_view::npos) t = text::trim_white(t.substr(0, slash));
  if (auto v = parse_u32(t)) return *v;
  return std::nullopt;
}

}  // namespace orvanta::tags
