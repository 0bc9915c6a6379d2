#pragma once
// The TagLib side of an opened file, for the code of src/tags alone: the other
// folders read through tags/tag_access.hpp and never see a TagLib type.
#include <taglib/tbytevector.h>

#include <memory>
#include <span>

#include "tags/tag_access.hpp"

namespace TagLib {
class File;
class FileRef;
class IOStream;
namespace MPEG {
class File;
}
}  // namespace TagLib

namespace orvanta::tags {

struct OpenedFile::Parts {
  std::unique_ptr<TagLib::IOStream> stream;  // outlives the file reading it
  std::unique_ptr<TagLib::FileRef> ref;
  std::unique_ptr<TagLib::MPEG::File> aac;
  ~Parts();
};

// The TagLib file of an opened file (valid while it is ok()).
TagLib::File* taglib_file(const OpenedFile& file);

// Picture bytes held by the tag layer without copying them again.
HeldBytes held_bytes(const TagLib::ByteVector& bytes);
TagLib::ByteVector byte_vector(std::span<const unsigned char> bytes);

}  // namespace orvanta::tags
