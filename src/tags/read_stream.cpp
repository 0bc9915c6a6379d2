#include "tags/read_stream.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvanta::tags {

ReadStream::ReadStream(const std::string& path) : path_(path) {
  // Never blocks (a FIFO never holds the open); only regular files are read.
  RegularFile file = open_regular_file(path.c_str());
  if (!file.fd) return;
  fd_ = std::move(file.fd);
  size_ = file.st.st_size > 0 ? static_cast<uint64_t>(file.st.st_size) : 0;
}

ReadStream::~ReadStream() = default;

bool ReadStream::read_at(uint64_t pos, char* out, size_t n, size_t& got) const {
  got = 0;
  while (got < n) {
    ssize_t r = ::pread(fd_.get(), out + got, n - got, static_cast<off_t>(pos + got));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) break;
    got += static_cast<size_t>(r);
  }
  return true;
}

const ReadStream::Window* ReadStream::window_for(uint64_t pos, size_t n) {
  for (const Window& w : windows_)
    if (!w.bytes.empty() && pos >= w.start && pos + n <= w.start + w.bytes.size()) return &w;
  // Near the end a window ends at the end of the file, so the readings back from
  // there (ID3v1, APE, trailing chunks) share it; elsewhere it starts at the
  // read, on a 4 KiB boundary when the read still fits.
  uint64_t start = pos;
  if (size_ > kWindow && pos >= size_ - kWindow && pos + n <= size_) {
    start = size_ - kWindow;
  } else {
    uint64_t aligned = pos & ~uint64_t{4095};
    if (pos + n - aligned <= kWindow) start = aligned;
  }
  Window& w = windows_[next_];
  next_ = (next_ + 1) % 2;
  size_t want = static_cast<size_t>(std::min<uint64_t>(kWindow, size_ - std::min(size_, start)));
  w.bytes.resize(want);
  size_t got = 0;
  if (!read_at(start, w.bytes.data(), want, got)) got = 0;
  w.bytes.resize(got);
  w.start = start;
  if (pos < w.start || pos + n > w.start + w.bytes.size()) return nullptr;
  return &w;
}

TagLib::ByteVector ReadStream::readBlock(unsigned long length) {
  if (!fd_ || pos_ >= size_ || length == 0) return TagLib::ByteVector();
  size_t n = static_cast<size_t>(std::min<uint64_t>(length, size_ - pos_));
  if (n < kWindow) {
    if (const Window* w = window_for(pos_, n)) {
      TagLib::ByteVector out(w->bytes.data() + (pos_ - w->start), static_cast<unsigned>(n));
      pos_ += n;
      return out;
    }
  }
  // A large block (a picture), or a file that shrank: read it as it stands.
  TagLib::ByteVector out(static_cast<unsigned>(n), 0);
  size_t got = 0;
  if (!read_at(pos_, out.data(), n, got)) got = 0;
  out.resize(static_cast<unsigned>(got));
  pos_ += got;
  return out;
}

void ReadStream::seek(long offset, Position p) {
  int64_t base = p == Beginning ? 0 : p == Current ? static_cast<int64_t>(pos_) : static_cast<int64_t>(size_);
  int64_t to = base + offset;
  if (to >= 0) pos_ = static_cast<uint64_t>(to);  // a seek before the start is refused, as lseek does
}

}  // namespace orvanta::tags
