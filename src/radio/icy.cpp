/*
 * Separates an internet radio stream into sound and the titles mixed into it, and reads the header
 * values that describe it. IcyStripper cycles through audio, a length byte and a metadata block,
 * handing sound and blocks to two callbacks. TitleTracker takes a block and yields its title only
 * when it differs from the last one. The stripper keeps its place between calls, so the stream may
 * be cut anywhere but must be fed in order.
 */
#include "radio/icy.hpp"

#include <algorithm>
#include <limits>

#include "lib/text.hpp"
#include "radio/radio_text.hpp"

namespace orvanta::radio {

namespace {

bool visible_ascii(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return (c >= 0x20 && c <= 0x7E) || c == '\t';
  });
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

// 0 stands for no interval, also for anything malformed: " +16000 " gives 16000, "16k" gives 0.
uint64_t parse_icy_metaint(const std::optional<std::string>& value) {
  if (!value || !visible_ascii(*value)) return 0;
  std::string_view s = *value;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return 0;
  uint64_t n = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return 0;
    uint64_t d = static_cast<uint64_t>(ch - '0');
    // Checked before multiplying, so a value too large for 64 bits gives 0 instead of wrapping
    // round.
    if (n > (std::numeric_limits<uint64_t>::max() - d) / 10) return 0;
    n = n * 10 + d;
  }
  return n;
}

std::string stream_content_type(const std::optional<std::string>& value) {
  if (value && visible_ascii(*value) && (starts_with(*value, "audio/") || starts_with(*value, "application/ogg")))
    return *value;
  return "audio/mpeg";
}

std::optional<std::string> parse_stream_title(std::string_view block) {
  // The field's ASCII delimiters are found in the raw bytes (no byte of a
  // multi-byte UTF-8 sequence is ASCII); the title's own bytes are decoded after.
  static constexpr std::string_view kField = "StreamTitle='";
  size_t at = block.find(kField);
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = block.substr(at + kField.size());
  // Ends at quote plus semicolon, since a title may hold an apostrophe: "Don't Stop';" gives
  // "Don't Stop".
  size_t end = rest.find("';");
  std::string_view raw;
  if (end != std::string_view::npos) {
    raw = rest.substr(0, end);
  } else {
    // An unterminated title runs to the block's end, less its NUL padding.
    size_t last = rest.find_last_not_of('\0');
    raw = last == std::string_view::npos ? std::string_view() : rest.substr(0, last + 1);
  }
  std::string candidate = text::valid_trimmed(without_controls(text::utf8_or_windows_1252(raw)));
  if (candidate.empty() || !has_letter_or_digit(candidate)) return std::nullopt;
  return candidate;
}

IcyStripper::IcyStripper(uint64_t interval, AudioFn on_audio, BlockFn on_block)
    : interval_(interval),
      remaining_(interval),
      state_(State::Audio),
      on_audio_(std::move(on_audio)),
      on_block_(std::move(on_block)) {}

// Returns false as soon as on_audio_ does, leaving the rest of the data unread.
bool IcyStripper::feed(const char* data, size_t n) {
  while (n > 0) {
    switch (state_) {
      case State::Audio: {
        size_t take = std::min<size_t>(n, kMaxAudioPiece);
        // Audio never runs past the next length byte: with 100 bytes left before it and 500 at
        // hand, 100 are taken. An interval of 0 keeps the state at Audio for good.
        if (interval_ > 0) take = static_cast<size_t>(std::min<uint64_t>(take, remaining_));
        if (!on_audio_(data, take)) return false;
        data += take;
        n -= take;
        if (interval_ > 0) {
          remaining_ -= take;
          if (remaining_ == 0) state_ = State::Length;
        }
        break;
      }
      case State::Length: {
        // The length byte counts units of 16: 3 means 48 bytes, and the most is 255 * 16 = 4080.
        // Zero means no block, and audio resumes.
        block_need_ = static_cast<unsigned char>(*data) * size_t{16};
        ++data;
        --n;
        if (block_need_ == 0) {
          remaining_ = interval_;
          state_ = State::Audio;
        } else {
          block_.clear();
          state_ = State::Block;
        }
        break;
      }
      case State::Block: {
        // A block may be spread over several calls; on_block_ runs only once it is complete.
        size_t take = std::min(n, block_need_ - block_.size());
        block_.append(data, take);
        data += take;
        n -= take;
        if (block_.size() == block_need_) {
          on_block_(block_);
          block_.clear();
          remaining_ = interval_;
          state_ = State::Audio;
        }
        break;
      }
    }
  }
  return true;
}

std::optional<std::string> TitleTracker::next(std::string_view block) {
  auto title = parse_stream_title(block);
  // A block without a title leaves last_ alone, so the same title after it isn't reported again.
  if (!title || title == last_) return std::nullopt;
  last_ = title;
  return title;
}

}  // namespace orvanta::radio
