/*
 * Walks the nested boxes of an MP4 file and returns a sentence on the first structural fault, or
 * nullopt when it finds none. Walker::boxes steps through one container and hands each box to
 * payload, which checks the tables it knows or calls boxes again for a nested list. Bytes arrive
 * through a read callback, so the walk itself opens no file; the function taking a path supplies a
 * callback over its descriptor and reports open errors as text too.
 */
#include "tags/mp4_structure.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/unique_fd.hpp"

namespace orvanta::tags {

namespace {

// Bounds the recursion between boxes and payload, so a deeply nested file ends in a fault instead
// of exhausting the stack.
constexpr int kMaxDepth = 32;

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would reach
// the sign bit.
uint32_t be32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

uint64_t be64(const unsigned char* p) { return (uint64_t{be32(p)} << 32) | be32(p + 4); }

// Boxes whose payload is a list of boxes, with the bytes that come before the list.
std::optional<uint64_t> children_skip(std::string_view type) {
  static constexpr std::array<std::string_view, 13> plain = {"moov", "udta", "mdia", "ilst", "stbl", "minf", "moof",
                                                             "traf", "trak", "edts", "dinf", "mvex", "mfra"};
  for (auto t : plain)
    if (t == type) return 0;
  if (type == "meta") return 4;  // version and flags
  if (type == "stsd") return 8;  // version, flags and entry count
  return std::nullopt;
}

class Walker {
 public:
  Walker(const ReadAt& read, uint64_t size) : read_(read), size_(size) {}

  std::optional<std::string> run() { return boxes(0, size_, 0, true); }

 private:
  bool read_exact(uint64_t at, unsigned char* out, size_t n) { return read_(at, out, n) == n; }

  std::optional<std::string> boxes(uint64_t begin, uint64_t end, int depth, bool top) {
    if (depth > kMaxDepth) return "its boxes are nested too deeply";
    uint64_t at = begin;
    while (at < end) {
      if (end - at < 8) {
        if (top) return std::nullopt;  // a few trailing bytes after the last box
        return "a box header runs past the end of its container";
      }
      unsigned char head[16];
      if (!read_exact(at, head, 8)) return "the file ends inside a box header";
      uint64_t box = be32(head);
      // This view points into head, so it holds for the current box only. The longer size read
      // below fills bytes 8 to 15 and leaves it intact.
      std::string_view type(reinterpret_cast<const char*>(head + 4), 4);
      uint64_t header = 8;
      // A size of 1 means the real size follows as 64 bits, which makes the header 16 bytes long.
      if (box == 1) {
        if (end - at < 16 || !read_exact(at + 8, head + 8, 8)) return "a box header runs past the end of its container";
        box = be64(head + 8);
        header = 16;
      } else if (box == 0) {
        box = end - at;  // the box runs to the end of its container
      }
      // Every accepted box is at least as long as its header, so the loop moves forward each time.
      if (box < header) return "the box \"" + printable(type) + "\" is shorter than its own header";
      // Comparing with the bytes left, rather than adding box to at, keeps a huge 64-bit size from
      // wrapping past the check.
      if (box > end - at) return "the box \"" + printable(type) + "\" runs past the end of its container";
      if (auto fault = payload(type, at + header, at + box, depth)) return fault;
      at += box;
    }
    return std::nullopt;
  }

  std::optional<std::string> payload(std::string_view type, uint64_t begin, uint64_t end, int depth) {
    uint64_t length = end - begin;
    if (type == "stco" || type == "co64") {
      unsigned char fields[8];
      if (length < 8 || !read_exact(begin, fields, 8))
        return "the chunk offset table \"" + std::string(type) + "\" is cut short";
      uint64_t entries = be32(fields + 4);
      uint64_t width = type == "stco" ? 4 : 8;
      // The first 8 bytes are version, flags and count. An "stco" payload of 20 bytes has room for
      // (20 - 8) / 4 = 3 entries; a count of 4 is a fault, a smaller one passes.
      if (entries > (length - 8) / width)
        return "the chunk offset table \"" + std::string(type) + "\" counts more entries than it holds";
      return std::nullopt;
    }
    if (type == "tfhd") {
      unsigned char fields[4];
      if (length < 8 || !read_exact(begin, fields, 4)) return "the fragment header \"tfhd\" is cut short";
      // The lowest flag bit announces an 8-byte base data offset after the version, flags and
      // track id, so 4 + 4 + 8 = 16 bytes are needed.
      if ((fields[3] & 1) && length < 16) return "the fragment header \"tfhd\" is cut short";
      return std::nullopt;
    }
    auto skip = children_skip(type);
    // Other types hold no list to follow, so their payload is accepted unread.
    if (!skip) return std::nullopt;
    if (length < *skip) return "the box \"" + std::string(type) + "\" is cut short";
    return boxes(begin + *skip, end, depth + 1, false);
  }

  // Type bytes come from the file and may be anything; those outside printable ASCII become
  // question marks in the message.
  static std::string printable(std::string_view type) {
    std::string out;
    for (unsigned char c : type) out += (c >= 0x20 && c < 0x7f) ? static_cast<char>(c) : '?';
    return out;
  }

  // Held by reference, so the callback must outlive the walker.
  const ReadAt& read_;
  uint64_t size_;
};

}  // namespace

std::optional<std::string> mp4_structure_fault(const ReadAt& read, uint64_t size) { return Walker(read, size).run(); }

std::optional<std::string> mp4_file_structure_fault(const std::string& path) {
  RegularFile file = open_regular_file(path.c_str());
  if (file.error) return os_error_text(file.error);
  if (file.not_regular()) return std::string("not a regular file");
  const int fd = file.fd.get();
  const struct stat& st = file.st;
  // pread may return fewer bytes than asked, so the loop gathers them until n is reached. End of
  // file or an error gives a short count, which read_exact treats as failure.
  ReadAt read = [fd](uint64_t offset, unsigned char* out, size_t n) -> size_t {
    size_t done = 0;
    while (done < n) {
      ssize_t r = ::pread(fd, out + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  };
  return mp4_structure_fault(read, static_cast<uint64_t>(st.st_size));
}

}  // namespace orvanta::tags
