/*
 * Reads a track gain and peak from a file's tag and turns the gain into a loudness; nullopt leaves
 * the caller to find the loudness another way.
 */
#include "loudness/replaygain.hpp"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <memory>

#include "lib/text.hpp"
#include "tags/tag_access.hpp"

namespace orvanta::loudness {

namespace {
bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

std::optional<double> parse_gain_text(std::string_view text) {
  // "-7.03 dB" loses its letters and the space and parses as -7.03; "nan" and "inf" are all
  // letters, so they end up empty and are refused.
  std::string_view t = text::trim_white(text);
  while (!t.empty() && (is_ascii_letter(t.back()) || t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
  t = text::trim_white(t);
  if (t.empty()) return std::nullopt;
  // from_chars takes no plus sign; a sign after it ("+-1") is not a number.
  if (t.front() == '+') {
    t.remove_prefix(1);
    if (t.empty() || t.front() == '-' || t.front() == '+') return std::nullopt;
  }
  double v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
  // The number must use up the whole text: "1.2.3" stops at the second point and is refused.
  if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<GainMeasure> replaygain_from_tags(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  tags::OpenedFile ref(path);
  if (!ref.ok()) return std::nullopt;
  auto tag = tags::tag_for_reading(ref);
  if (!tag) return std::nullopt;
  auto gain_text = tag->custom("REPLAYGAIN_TRACK_GAIN");
  if (!gain_text) return std::nullopt;
  auto gain = parse_gain_text(*gain_text);
  if (!gain) return std::nullopt;
  GainMeasure m;
  // A gain of -7.5 gives -18 - (-7.5) = -10.5.
  m.loudness = -18.0 - *gain;
  if (!std::isfinite(m.loudness)) return std::nullopt;
  // A missing or unreadable peak leaves the default 1.0; only the gain is required.
  if (auto peak_text = tag->custom("REPLAYGAIN_TRACK_PEAK"))
    if (auto peak = parse_gain_text(*peak_text)) m.peak = *peak;
  return m;
}

}  // namespace orvanta::loudness
