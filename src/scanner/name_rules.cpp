/*
 * Each function works from its text arguments alone, with no shared state and no required order of
 * calls. Where a text doesn't fit a rule, the answer is an absent value, false or a fallback, not
 * an exception. Digits and letters are compared as ASCII bytes, so the locale plays no part. The
 * cover name checks expect lower-cased input, which ascii_lower supplies.
 */
#include "scanner/name_rules.hpp"

#include <array>

#include "lib/text.hpp"

namespace orvanta::scanner {

std::optional<std::string> clean_tag_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string_view t = text::trim_white(*text);
  while (!t.empty() && t.front() == '\0') t.remove_prefix(1);
  while (!t.empty() && t.back() == '\0') t.remove_suffix(1);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

StemFallback title_from_stem(std::string_view stem) {
  size_t digits = 0;
  while (digits < stem.size() && stem[digits] >= '0' && stem[digits] <= '9') ++digits;
  // Four or more leading digits are taken as part of the title, which keeps a year such as 2021
  // from becoming a track.
  if (digits >= 1 && digits <= 3) {
    int64_t track = 0;
    for (size_t i = 0; i < digits; ++i) track = track * 10 + (stem[i] - '0');
    std::string_view rest = stem.substr(digits);
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '-' || rest.front() == '.' || rest.front() == '_'))
      rest.remove_prefix(1);
    rest = text::trim_white(rest);
    // A stem of digits and separators alone keeps its whole text as title: "07" gives "07" and
    // track 7.
    std::string title = rest.empty() ? std::string(text::trim_white(stem)) : std::string(rest);
    return {title, track};
  }
  return {std::string(text::trim_white(stem)), std::nullopt};
}

bool is_disc_folder_name(std::string_view name) {
  std::string lower = ascii_lower(name);
  std::string_view rest;
  if (lower.rfind("disc", 0) == 0 || lower.rfind("disk", 0) == 0) {
    // Lower-casing keeps the length, so an offset found in the lowered copy also fits the name.
    rest = std::string_view(name).substr(4);
  } else if (lower.rfind("cd", 0) == 0) {
    rest = std::string_view(name).substr(2);
  } else {
    return false;
  }
  rest = text::trim_white(rest);
  // A bare "CD" carries no disc number and doesn't count.
  if (rest.empty()) return false;
  for (char c : rest) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

std::optional<int64_t> parse_number_text(std::string_view text) {
  size_t slash = text.find('/');
  if (slash != std::string_view::npos) text = text.substr(0, slash);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Eighteen digits always fit in int64_t, so the loop below cannot overflow. The check comes
  // after the cut at the slash and the dropped plus, so "/10" and "+" end here as empty.
  if (text.empty() || text.size() > 18) return std::nullopt;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

std::optional<int64_t> parse_year_text(std::string_view text) {
  text = text::trim_white(text);
  if (text.size() < 4) return std::nullopt;
  int64_t year = 0;
  for (size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    year = year * 10 + (c - '0');
  }
  // A fifth digit means a longer number: "20210504" gives none, while "2021-05" gives 2021.
  if (text.size() > 4 && text[4] >= '0' && text[4] <= '9') return std::nullopt;
  if (year == 0) return std::nullopt;
  return year;
}

std::string_view artwork_extension(std::string_view mime) {
  std::string m = ascii_lower(mime);
  if (m == "image/png") return "png";
  if (m == "image/bmp" || m == "image/x-ms-bmp" || m == "image/x-bmp") return "bmp";
  if (m == "image/gif") return "gif";
  // Any other type, an empty one included, falls back to jpg.
  return "jpg";
}

bool is_cover_stem(std::string_view s) {
  static constexpr std::array<std::string_view, 6> kNames = {"folder", "cover",   "front",
                                                             "album",  "artwork", "albumart"};
  for (auto n : kNames) {
    if (s == n) return true;
  }
  return false;
}

bool is_albumart_prefixed(std::string_view s) { return s.rfind("albumart", 0) == 0; }

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace orvanta::scanner
