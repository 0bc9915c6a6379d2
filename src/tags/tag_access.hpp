#pragma once
// One tag of an open TagLib file seen through the items this program touches,
// whatever its format (ID3v2, MP4, Vorbis comments, APE, RIFF INFO, ID3v1).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <taglib/tbytevector.h>

namespace TagLib {
class File;
class FileRef;
class IOStream;
namespace MPEG {
class File;
}
}  // namespace TagLib

namespace orvanta::tags {

// An audio file opened for its tags. Raw AAC streams, which TagLib does not
// recognise by name, are opened as MPEG files for their ID3v2 tag.
class OpenedFile {
 public:
  explicit OpenedFile(const std::string& path);
  // Opened for a save that may not grow the file past `max_size` bytes (see CappedFileStream).
  OpenedFile(const std::string& path, uint64_t max_size);
  ~OpenedFile();
  bool ok() const;
  TagLib::File* file() const;

 private:
  std::unique_ptr<TagLib::IOStream> stream_;  // outlives the file reading it
  std::unique_ptr<TagLib::FileRef> ref_;
  std::unique_ptr<TagLib::MPEG::File> aac_;
};

enum class Item { Title, Artist, Album, AlbumArtist, Composer, Genre, Date, Year, Track, Disc, UnsyncedLyrics, Lyrics };

class TagAccess {
 public:
  virtual ~TagAccess() = default;
  // The first item of the key as text; nullopt when absent or not text.
  virtual std::optional<std::string> get(Item item) const = 0;
  // Whether the format has a field for the key.
  virtual bool has_field(Item item) const = 0;
  virtual void remove(Item item) = 0;
  // Replaces every item of the key with one text item (UTF-8).
  virtual void set(Item item, const std::string& text) = 0;
  // A free-form text item by name (ReplayGain and the like), names compared without case.
  virtual std::optional<std::string> custom(const std::string& name) const = 0;

  virtual bool has_pictures() const = 0;
  // The first front cover, else the first picture.
  virtual std::optional<TagLib::ByteVector> cover() const = 0;
  virtual void remove_front_covers() = 0;
  virtual void add_front_cover(const TagLib::ByteVector& data, const std::string& mime) = 0;
};

// The tag to read: the file's tag of its primary format, else the first tag it
// holds; nullptr when it holds none.
std::unique_ptr<TagAccess> tag_for_reading(TagLib::File* file);
// The tag of the primary format, created when absent; nullptr when the file
// type cannot hold it.
std::unique_ptr<TagAccess> tag_for_writing(TagLib::File* file);

// Whether the file already holds a tag of its primary format.
bool primary_tag_present(TagLib::File* file);

// Saves the file's primary tag in place, keeping an MP3's ID3v2 version, adding no
// ID3v1 tag and keeping the other tags (a WAV file's INFO chunk among them).
bool save_primary_tag(TagLib::File* file);

// "image/png", "image/gif", "image/bmp" or "image/jpeg", told by the first bytes.
std::string image_mime(const TagLib::ByteVector& data);

}  // namespace orvanta::tags
