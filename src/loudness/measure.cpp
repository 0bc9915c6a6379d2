/*
 * Turns one audio file into a loudness and a peak, or a failure text. measure_loudness tries the
 * tag first and falls back to decode_and_measure, which opens the container, picks one audio
 * stream, and loops over reading a packet, sending it to the decoder and draining the resulting
 * frames into a Meter. The Meter builds its libebur128 state from the first usable frame and is
 * asked for its totals only after the decoder has been flushed. FFmpeg and meter objects sit in
 * unique_ptrs, so an early return frees them.
 */
#include "loudness/measure.hpp"

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <ebur128.h>
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include "loudness/replaygain.hpp"

namespace orvanta::loudness {

namespace {

std::string av_text(int err) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(err, buf, sizeof buf);
  return buf;
}

// The deleters take the pointer by value: the C functions free the object and null this local copy
// through its address.
struct FormatCloser {
  void operator()(AVFormatContext* f) const { avformat_close_input(&f); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FrameFree {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct MeterFree {
  void operator()(ebur128_state* s) const { ebur128_destroy(&s); }
};

// Feeds decoded frames to the meter, converting to interleaved float where needed.
class Meter {
 public:
  // An error text, or empty.
  std::string add(const AVFrame* fr) {
    const int channels = fr->ch_layout.nb_channels;
    if (channels <= 0 || fr->nb_samples <= 0) return {};
    // Channel count and sample rate come from the first frame that holds samples, not from the
    // container's header.
    if (!state_) {
      state_.reset(ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(fr->sample_rate),
                                EBUR128_MODE_I | EBUR128_MODE_SAMPLE_PEAK));
      if (!state_) return "the loudness meter could not be created";
      channels_ = channels;
    }
    if (channels != channels_) return {};  // a buffer with another layout is left out
    const size_t frames = static_cast<size_t>(fr->nb_samples);
    const auto fmt = static_cast<AVSampleFormat>(fr->format);
    int rc = EBUR128_SUCCESS;
    switch (fmt) {
      case AV_SAMPLE_FMT_FLT:
        rc = ebur128_add_frames_float(state_.get(), reinterpret_cast<const float*>(fr->data[0]), frames);
        break;
      case AV_SAMPLE_FMT_S16:
        rc = ebur128_add_frames_short(state_.get(), reinterpret_cast<const short*>(fr->data[0]), frames);
        break;
      case AV_SAMPLE_FMT_S32:
        rc = ebur128_add_frames_int(state_.get(), reinterpret_cast<const int*>(fr->data[0]), frames);
        break;
      case AV_SAMPLE_FMT_DBL:
        rc = ebur128_add_frames_double(state_.get(), reinterpret_cast<const double*>(fr->data[0]), frames);
        break;
      default: {
        // Planar formats, and packed ones without a case above such as U8 and S64, are first
        // turned into floats in buf_.
        interleave(fr, fmt, channels, frames);
        rc = ebur128_add_frames_float(state_.get(), buf_.data(), frames);
      }
    }
    if (rc != EBUR128_SUCCESS) return "the loudness meter failed (" + std::to_string(rc) + ")";
    fed_ = true;
    return {};
  }

  bool fed() const { return fed_; }
  ebur128_state* state() const { return state_.get(); }
  int channels() const { return channels_; }

 private:
  // Scales integers by their negative extreme, giving -1 up to about 1: a U8 byte of 0 gives -1.0,
  // 128 gives 0.0 and 255 about 0.992. `base` must be a packed format.
  static float sample(const uint8_t* p, AVSampleFormat base, size_t i) {
    switch (base) {
      case AV_SAMPLE_FMT_U8: return (static_cast<int>(p[i]) - 128) / 128.0f;
      case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(p)[i] / 32768.0f;
      case AV_SAMPLE_FMT_S32: return static_cast<float>(reinterpret_cast<const int32_t*>(p)[i] / 2147483648.0);
      case AV_SAMPLE_FMT_FLT: return reinterpret_cast<const float*>(p)[i];
      case AV_SAMPLE_FMT_DBL: return static_cast<float>(reinterpret_cast<const double*>(p)[i]);
      case AV_SAMPLE_FMT_S64: return static_cast<float>(reinterpret_cast<const int64_t*>(p)[i] / 9223372036854775808.0);
      default: return 0.0f;
    }
  }

  void interleave(const AVFrame* fr, AVSampleFormat fmt, int channels, size_t frames) {
    const size_t need = frames * static_cast<size_t>(channels);
    if (buf_.size() < need) buf_.resize(need);  // grows only
    // The packed twin of a planar format (S16 for S16P) names the sample type, so sample() needs
    // no planar cases.
    const AVSampleFormat base = av_get_packed_sample_fmt(fmt);
    float* out = buf_.data();
    if (av_sample_fmt_is_planar(fmt)) {
      for (int c = 0; c < channels; ++c) {
        // extended_data reaches every plane; data holds only the first eight.
        const uint8_t* plane = fr->extended_data[c];
        if (base == AV_SAMPLE_FMT_FLT) {
          const float* src = reinterpret_cast<const float*>(plane);
          // Frame by frame, channel by channel: in stereo, frame 3 of channel 1 lands at 3 * 2 + 1
          // = 7.
          for (size_t i = 0; i < frames; ++i) out[i * channels + c] = src[i];
        } else {
          for (size_t i = 0; i < frames; ++i) out[i * channels + c] = sample(plane, base, i);
        }
      }
    } else {
      for (size_t i = 0; i < need; ++i) out[i] = sample(fr->data[0], base, i);
    }
  }

  std::unique_ptr<ebur128_state, MeterFree> state_;
  int channels_ = 0;
  bool fed_ = false;
  std::vector<float> buf_;
};

}  // namespace

MeasureResult decode_and_measure(const std::string& path) {
  // Decoder complaints about damaged files must not reach the terminal: a file
  // that fails only ends in the failed state.
  static std::once_flag quiet;
  // The log level is global to the process, and songs are measured on two threads at once, so it
  // is set just once.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::string("the file can't be opened");
  if (!S_ISREG(st.st_mode)) return std::string("not a regular file");

  AVFormatContext* raw_fmt = nullptr;
  int rc = avformat_open_input(&raw_fmt, path.c_str(), nullptr, nullptr);
  if (rc < 0) return av_text(rc);
  std::unique_ptr<AVFormatContext, FormatCloser> fmt(raw_fmt);
  rc = avformat_find_stream_info(fmt.get(), nullptr);
  if (rc < 0) return av_text(rc);

  // The first audio track (a cover picture is a video track of its own).
  int stream = -1;
  for (unsigned i = 0; i < fmt->nb_streams; ++i) {
    if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO &&
        fmt->streams[i]->codecpar->codec_id != AV_CODEC_ID_NONE) {
      stream = static_cast<int>(i);
      break;
    }
  }
  if (stream < 0) return std::string("no audio track");
  // Lets the demuxer drop the other streams' packets early; the read loop still checks the index.
  for (unsigned i = 0; i < fmt->nb_streams; ++i)
    if (static_cast<int>(i) != stream) fmt->streams[i]->discard = AVDISCARD_ALL;

  const AVCodecParameters* par = fmt->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  if (!codec) return std::string("no decoder for the codec");
  std::unique_ptr<AVCodecContext, CodecCloser> dec(avcodec_alloc_context3(codec));
  if (!dec) return std::string("out of memory");
  if ((rc = avcodec_parameters_to_context(dec.get(), par)) < 0) return av_text(rc);
  // Songs already run in parallel, so the decoder adds no threads of its own.
  dec->thread_count = 1;
  if ((rc = avcodec_open2(dec.get(), codec, nullptr)) < 0) return av_text(rc);

  std::unique_ptr<AVPacket, PacketFree> pkt(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (!pkt || !frame) return std::string("out of memory");
  Meter meter;

  // Takes frames until the decoder wants another packet (EAGAIN) or is fully flushed (EOF).
  // Invalid data is passed over; other errors end the measuring.
  auto drain = [&]() -> std::string {
    for (;;) {
      int r = avcodec_receive_frame(dec.get(), frame.get());
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
      if (r == AVERROR_INVALIDDATA) continue;
      if (r < 0) return av_text(r);
      std::string err = meter.add(frame.get());
      av_frame_unref(frame.get());
      if (!err.empty()) return err;
    }
  };

  for (;;) {
    rc = av_read_frame(fmt.get(), pkt.get());
    if (rc == AVERROR_EOF) break;
    if (rc < 0) {
      if (rc == AVERROR_INVALIDDATA) continue;  // a damaged stretch: skip it
      if (avio_feof(fmt->pb)) break;
      return av_text(rc);
    }
    if (pkt->stream_index == stream) {
      int s = avcodec_send_packet(dec.get(), pkt.get());
      av_packet_unref(pkt.get());
      // A damaged packet costs only its own sound, not the song.
      if (s < 0 && s != AVERROR_INVALIDDATA && s != AVERROR(EAGAIN)) return av_text(s);
      if (std::string err = drain(); !err.empty()) return err;
    } else {
      av_packet_unref(pkt.get());
    }
  }
  // A null packet puts the decoder in flush mode; frames it still holds back would otherwise be
  // missing from the loudness and peak.
  avcodec_send_packet(dec.get(), nullptr);
  if (std::string err = drain(); !err.empty()) return err;

  if (!meter.fed()) return std::string("no audio decoded");
  double lufs = 0;
  if (ebur128_loudness_global(meter.state(), &lufs) != EBUR128_SUCCESS) return std::string("loudness failed");
  // When nothing passes the meter's gate the loudness is minus infinity, which is no usable
  // figure.
  if (!std::isfinite(lufs)) return std::string("silent");
  double peak = 0;
  for (int c = 0; c < meter.channels(); ++c) {
    double p = 0;
    // The song's peak is that of its highest channel: 0.7 and 0.9 give 0.9.
    if (ebur128_sample_peak(meter.state(), static_cast<unsigned>(c), &p) == EBUR128_SUCCESS && p > peak) peak = p;
  }
  return Measured{lufs, peak};
}

// An exception from the tag reader counts as no tag, so a song with unreadable tags is still
// decoded.
MeasureResult measure_loudness(const std::string& path) {
  try {
    if (auto rg = replaygain_from_tags(path)) return Measured{rg->loudness, rg->peak};
  } catch (const std::exception&) {
  }
  return decode_and_measure(path);
}

}  // namespace orvanta::loudness
