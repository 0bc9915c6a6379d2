#pragma once
// A read-only TagLib stream over a file that reads through pread into two
// cached windows. TagLib's own file stream seeks and reads through stdio, one
// system call or more per small read; reading a file's head and tail a window
// at a time makes a typical file cost a few calls instead of dozens, and the
// bytes TagLib sees are the same.
#include <sys/types.h>
#include <taglib/tiostream.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/unique_fd.hpp"

namespace orvanta::tags {

class ReadStream : public TagLib::IOStream {
 public:
  explicit ReadStream(const std::string& path);
  ~ReadStream() override;
  ReadStream(const ReadStream&) = delete;
  ReadStream& operator=(const ReadStream&) = delete;

  TagLib::FileName name() const override { return path_.c_str(); }
  TagLib::ByteVector readBlock(unsigned long length) override;
  // Writing is never asked of a read-only stream; each does nothing.
  void writeBlock(const TagLib::ByteVector&) override {}
  void insert(const TagLib::ByteVector&, unsigned long = 0, unsigned long = 0) override {}
  void removeBlock(unsigned long = 0, unsigned long = 0) override {}
  void truncate(long) override {}
  bool readOnly() const override { return true; }
  bool isOpen() const override { return static_cast<bool>(fd_); }
  void seek(long offset, Position p = Beginning) override;
  long tell() const override { return static_cast<long>(pos_); }
  long length() override { return static_cast<long>(size_); }

  static constexpr size_t kWindow = 64 * 1024;

 private:
  struct Window {
    uint64_t start = 0;
    std::vector<char> bytes;
  };
  // The window that holds [pos, pos + n), loading one when none does.
  const Window* window_for(uint64_t pos, size_t n);
  bool read_at(uint64_t pos, char* out, size_t n, size_t& got) const;

  std::string path_;
  UniqueFd fd_;
  uint64_t size_ = 0;
  uint64_t pos_ = 0;
  Window windows_[2];
  size_t next_ = 0;  // the window to load next
};

}  // namespace orvanta::tags
