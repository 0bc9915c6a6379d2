/*
 * Asks libavformat for a file's duration and converts it to seconds, after lowering the library's
 * process-wide log level once.
 */
#include "scanner/aac_length.hpp"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <mutex>

namespace orvanta::scanner {

std::optional<double> aac_duration(const std::filesystem::path& path) {
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    if (av_log_get_level() > AV_LOG_FATAL) av_log_set_level(AV_LOG_FATAL);
  });
  AVFormatContext* ctx = nullptr;
  // A failed open frees the context itself, so nothing is left to close.
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) != 0) return std::nullopt;
  std::optional<double> out;
  if (avformat_find_stream_info(ctx, nullptr) >= 0 && ctx->duration != AV_NOPTS_VALUE && ctx->duration > 0) {
    // The duration counts AV_TIME_BASE units, one million to the second.
    out = static_cast<double>(ctx->duration) / AV_TIME_BASE;
  }
  avformat_close_input(&ctx);
  return out;
}

}  // namespace orvanta::scanner
