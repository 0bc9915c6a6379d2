/*
 * Works out, before each write, insert or truncate, how far the file would reach, and throws if
 * that passes the cap. A refused call never reaches TagLib's own stream.
 */
#include "tags/capped_stream.hpp"

#include "lib/app_error.hpp"

namespace orvanta::tags {

CappedFileStream::CappedFileStream(const std::string& path, uint64_t max_size)
    : TagLib::FileStream(path.c_str()), max_size_(max_size) {}

void CappedFileStream::check(uint64_t end) const {
  if (end > max_size_)
    throw AppError::msg("Can't write tags: the file's structure is damaged (the save kept growing it)");
}

void CappedFileStream::writeBlock(const TagLib::ByteVector& data) {
  long at = tell();
  check(static_cast<uint64_t>(at < 0 ? 0 : at) + data.size());
  TagLib::FileStream::writeBlock(data);
}

void CappedFileStream::insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) {
  long now = length();
  uint64_t before = static_cast<uint64_t>(now < 0 ? 0 : now);
  uint64_t grown = before + data.size();
  // Inserting 20 bytes over 50 in a 100-byte file gives 70. The comparison keeps the unsigned
  // subtraction from wrapping when replace exceeds the total.
  check(grown > replace ? grown - replace : 0);
  check(static_cast<uint64_t>(start) + data.size());
  TagLib::FileStream::insert(data, start, replace);
}

void CappedFileStream::truncate(long length) {
  check(static_cast<uint64_t>(length < 0 ? 0 : length));
  TagLib::FileStream::truncate(length);
}

}  // namespace orvanta::tags
