#pragma once
// The one TagLib layer: how a file is opened, which of its tags is read and which
// is written, and each tag seen through the items and pictures this program
// touches, whatever its format (ID3v2, MP4, Vorbis comments, APE, RIFF INFO,
// ID3v1). The scanner, the tag editor and the loudness job all read through it,
// so they never disagree about a file.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// TagLib's own types stay inside src/tags: the folders that read through this
// layer see none of them (tags/taglib_file.hpp is the way in for src/tags alone).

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
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  bool ok() const;
  // Whether the file was opened as a raw AAC stream (its tags only).
  bool raw_aac() const;
  // The length the format's headers give, in seconds; 0 when the properties were
  // not read or the format gives none.
  double length_seconds() const;
  // Whether an MPEG file (or a raw AAC stream) holds an ID3v2 tag.
  bool has_id3v2_tag() const;

  struct Parts;  // the TagLib side (tags/taglib_file.hpp)
  const Parts& parts() const { return *parts_; }

 private:
  std::unique_ptr<Parts> parts_;
};

// Bytes the tag layer holds (a picture), shared rather than copied.
class HeldBytes {
 public:
  HeldBytes() = default;
  HeldBytes(std::shared_ptr<const void> owner, const unsigned char* data, size_t size)
      : owner_(std::move(owner)), data_(data), size_(size) {}
  const unsigned char* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const unsigned char> span() const { return {data_, size_}; }

 private:
  std::shared_ptr<const void> owner_;
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
};

// One embedded picture. Formats without picture types (MP4) count every picture
// as a front cover; APE tags tell the front cover by the item's name.
struct Picture {
  bool front_cover = false;
  std::string mime;  // empty when the format stores none
  HeldBytes data;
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
  std::optional<HeldBytes> cover() const;
  virtual void remove_front_covers() = 0;
  virtual void add_front_cover(std::span<const unsigned char> data, const std::string& mime) = 0;
};

// Every tag the file holds: the tag of its primary format first, then the others
// in file order. Empty for a file without tags or of a type without a layer here.
std::vector<std::unique_ptr<TagAccess>> tags_in_order(const OpenedFile& file);
// The tag to read: the file's tag of its primary format, else the first tag it
// holds; nullptr when it holds none.
std::unique_ptr<TagAccess> tag_for_reading(const OpenedFile& file);
// The pictures of every tag, tag by tag in the order of tags_in_order (`tags`, when
// the caller has that list already).
std::vector<Picture> all_pictures(const OpenedFile& file);
std::vector<Picture> all_pictures(const OpenedFile& file, const std::vector<std::unique_ptr<TagAccess>>& tags);
// The first front cover of the pictures, else the first; nullptr when there are none.
const Picture* cover_of(const std::vector<Picture>& pictures);
// The tag of the primary format, created when absent; nullptr when the file
// type cannot hold it.
std::unique_ptr<TagAccess> tag_for_writing(const OpenedFile& file);

// Whether the file already holds a tag of its primary format.
bool primary_tag_present(const OpenedFile& file);

// Saves the file's primary tag in place, keeping an MP3's ID3v2 version, adding no
// ID3v1 tag and keeping the other tags (a WAV file's INFO chunk among them).
bool save_primary_tag(const OpenedFile& file);

// "image/png", "image/gif", "image/bmp" or "image/jpeg", told by the first bytes.
std::string image_mime(std::span<const unsigned char> data);

}  // namespace orvanta::tags
