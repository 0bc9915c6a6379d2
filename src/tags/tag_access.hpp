#pragma once
// The one TagLib layer: how a file is opened, which of its tags is read and which
// is written, and each tag seen through the items and pictures this program
// touches, whatever its format (ID3v2, MP4, Vorbis comments, APE, RIFF INFO,
// ID3v1). The scanner, the tag editor and the loudness job all read through it,
// so they never disagree about a file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

// An audio file opened for its tags: by its extension first, then by its
// content when that names another format. Raw AAC streams, which TagLib does not
// recognise, are opened as MPEG files for their tags (without audio properties).
class OpenedFile {
 public:
  enum class Properties { Skip, Read };
  // Opened read-only (a read-write open wakes the folder watcher when it closes).
  explicit OpenedFile(const std::string& path, Properties properties = Properties::Skip);
  // Opened for a save that may not grow the file past `max_size` bytes (see CappedFileStream).
  OpenedFile(const std::string& path, uint64_t max_size);
  ~OpenedFile();
  bool ok() const;
  TagLib::File* file() const;
  // Whether the file was opened as a raw AAC stream (its tags only).
  bool raw_aac() const { return aac_ != nullptr; }

 private:
  void open(const std::string& path, bool read_properties);
  std::unique_ptr<TagLib::IOStream> stream_;  // outlives the file reading it
  std::unique_ptr<TagLib::FileRef> ref_;
  std::unique_ptr<TagLib::MPEG::File> aac_;
};

// One embedded picture. Formats without picture types (MP4) count every picture
// as a front cover; APE tags tell the front cover by the item's name.
struct Picture {
  bool front_cover = false;
  std::string mime;  // empty when the format stores none
  TagLib::ByteVector data;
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

  // The tag's pictures in order (a FLAC file's picture blocks before those of its comment).
  virtual std::vector<Picture> pictures() const = 0;
  bool has_pictures() const { return !pictures().empty(); }
  // The first front cover, else the first picture.
  std::optional<TagLib::ByteVector> cover() const;
  virtual void remove_front_covers() = 0;
  virtual void add_front_cover(const TagLib::ByteVector& data, const std::string& mime) = 0;
};

// Every tag the file holds: the tag of its primary format first, then the others
// in file order. Empty for a file without tags or of a type without a layer here.
std::vector<std::unique_ptr<TagAccess>> tags_in_order(TagLib::File* file);
// The tag to read: the file's tag of its primary format, else the first tag it
// holds; nullptr when it holds none.
std::unique_ptr<TagAccess> tag_for_reading(TagLib::File* file);
// The pictures of every tag, tag by tag in the order of tags_in_order (`tags`, when
// the caller has that list already).
std::vector<Picture> all_pictures(TagLib::File* file);
std::vector<Picture> all_pictures(TagLib::File* file, const std::vector<std::unique_ptr<TagAccess>>& tags);
// The first front cover of the pictures, else the first; nullptr when there are none.
const Picture* cover_of(const std::vector<Picture>& pictures);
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
