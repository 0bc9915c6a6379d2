#pragma once
// A TagLib file stream that refuses to grow its file past a cap: a tag writer led
// astray by a damaged file stops with an error instead of filling the disk.
#include <taglib/tfilestream.h>

#include <cstdint>
#include <string>

namespace orvanta::tags {

class CappedFileStream : public TagLib::FileStream {
 public:
  CappedFileStream(const std::string& path, uint64_t max_size);

  // Each throws AppError(Msg) "Can't write tags: …" when the file would pass the cap.
  void writeBlock(const TagLib::ByteVector& data) override;
  void insert(const TagLib::ByteVector& data, unsigned long start = 0, unsigned long replace = 0) override;
  void truncate(long length) override;

 private:
  void check(uint64_t end) const;
  uint64_t max_size_;
};

}  // namespace orvanta::tags
