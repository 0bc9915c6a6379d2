#pragma once
// In-stream (ICY) metadata: the interval header, the announced content type, the
// stream title of a metadata block, and the state machine that takes the blocks
// out of a stream that arrives in pieces of any size.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::radio {

// The "icy-metaint" value: visible ASCII and tabs, trimmed, an unsigned decimal
// of at most 64 bits with an optional "+". Anything else, or no header: 0.
uint64_t parse_icy_metaint(const std::optional<std::string>& value);

// The station's "content-type" when it is an audio type ("audio/...",
// "application/ogg..."), else "audio/mpeg".
std::string stream_content_type(const std::optional<std::string>& value);

// The StreamTitle of a metadata block (UTF-8 as it is, other bytes read as
// Windows-1252, which servers send by default), without control characters
// (without_controls: a line break becomes a space), trimmed;
// none when absent, empty or without a letter or digit.
std::optional<std::string> parse_stream_title(std::string_view block);

// Splits a stream with metadata every `interval` audio bytes into audio pieces
// (at most 8192 bytes each, never crossing a metadata block) and metadata blocks.
class IcyStripper {
 public:
  static constexpr size_t kMaxAudioPiece = 8192;
  using AudioFn = std::function<bool(const char*, size_t)>;
  using BlockFn = std::function<void(std::string_view)>;

  IcyStripper(uint64_t interval, AudioFn on_audio, BlockFn on_block);
  // Feeds the next bytes of the stream; false when on_audio refused a piece.
  bool feed(const char* data, size_t n);

 private:
  enum class State { Audio, Length, Block };
  uint64_t interval_;
  uint64_t remaining_;
  State state_;
  size_t block_need_ = 0;
  std::string block_;
  AudioFn on_audio_;
  BlockFn on_block_;
};

// Reports each new title of one connection once: same title again, nothing.
class TitleTracker {
 public:
  // The title to report for this block, if any.
  std::optional<std::string> next(std::string_view block);

 private:
  std::optional<std::string> last_;
};

}  // namespace orvanta::radio
