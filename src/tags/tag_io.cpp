/*
 * Reads tags and cover art from audio files and writes edits back into them. A read opens the
 * file, picks the tag to read and turns its items into trimmed TagFields. A write runs the checks
 * that need just the original, parses the numbers and loads any new cover, then gives
 * replace_via_copy a callback that edits and saves a copy. Values held by another kind of tag
 * travel through TagFields too, from fields_of to seed_from. Reading and writing must agree on
 * which items stand for the year and the lyrics, since each has two.
 */
#include "tags/tag_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <taglib/mp4file.h>
#include <taglib/tfile.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "lib/app_error.hpp"
#include "lib/text.hpp"
#include "lib/unique_fd.hpp"
#include "tags/mp4_structure.hpp"
#include "tags/safe_replace.hpp"
#include "tags/tag_access.hpp"
#include "tags/taglib_file.hpp"

namespace orvanta::tags {

namespace {

// A value of nothing but white space counts as absent, so the page sees no field instead of an
// empty one.
std::optional<std::string> cleaned(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  std::string_view t = text::trim_white(*s);
  if (t.empty()) return std::nullopt;
  return std::string(t);
}

// Whether the path names a regular file we can open (a FIFO must never block us);
// its size.
RegularFile open_readable(const std::string& path, const std::string& prefix) {
  RegularFile file = open_regular_file(path.c_str());
  if (file.error) throw AppError::msg(prefix + os_error_text(file.error));
  if (file.not_regular()) throw AppError::msg(prefix + "not a regular file");
  // The open descriptor goes back with its stat data, so read_artwork_image reads the very file
  // that was checked instead of opening the path again.
  return file;
}

uint64_t check_readable(const std::string& path, const char* prefix) {
  return static_cast<uint64_t>(open_readable(path, prefix).st.st_size);
}

// How large a save may make a file: its size, the new tag's values twice over
// (text may be stored as UTF-16), and room for padding and the tag's own frames.
uint64_t save_size_cap(uint64_t original, const TagPatch& patch, const std::optional<Bytes>& cover) {
  constexpr uint64_t kMargin = 4u << 20;
  uint64_t values = cover ? cover->size() : 0;
  for (const auto* v : {&patch.title, &patch.artist, &patch.album, &patch.album_artist, &patch.composer, &patch.genre,
                        &patch.lyrics, &patch.year, &patch.track, &patch.disc})
    if (*v) values += (*v)->size();
  // With a 10,000,000-byte file, a 500,000-byte cover and no text, the cap is 10,000,000 +
  // 1,000,000 + 4,194,304 = 15,194,304 bytes. The cover is doubled along with the text.
  return original + 2 * values + kMargin;
}

// The result is never null and was ok() when returned, so callers go straight on to choosing a
// tag.
std::unique_ptr<OpenedFile> open_tagged(const std::string& path) {
  check_readable(path, "Can't read tags: ");
  auto ref = std::make_unique<OpenedFile>(path);
  if (!ref->ok()) throw AppError::msg("Can't read tags: the file's type is not supported or its tags can't be parsed");
  return ref;
}

// An absent value leaves the item alone, a blank one removes it, and other text is stored trimmed.
// This lets a patch clear one item without naming the rest.
void apply_text(TagAccess& tag, Item item, const std::optional<std::string>& value) {
  if (!value) return;
  std::string_view t = text::trim_white(*value);
  if (t.empty())
    tag.remove(item);
  else
    tag.set(item, std::string(t));
}

TagFields fields_of(const TagAccess& tag_ref) {
  const TagAccess* tag = &tag_ref;
  TagFields f;
  f.title = cleaned(tag->get(Item::Title));
  f.artist = cleaned(tag->get(Item::Artist));
  f.album = cleaned(tag->get(Item::Album));
  f.album_artist = cleaned(tag->get(Item::AlbumArtist));
  f.composer = cleaned(tag->get(Item::Composer));
  f.genre = cleaned(tag->get(Item::Genre));
  auto date = tag->get(Item::Date);
  // Year is read just when Date is absent; a Date that yields no year does not fall back to it.
  if (!date) date = tag->get(Item::Year);
  if (date) f.year = year_of_date(*date);
  if (auto t = tag->get(Item::Track)) f.track = parse_item_number(*t);
  if (auto d = tag->get(Item::Disc)) f.disc = parse_item_number(*d);
  f.lyrics = cleaned(tag->get(Item::UnsyncedLyrics));
  // The test is on the cleaned value, so blank UnsyncedLyrics also give way to Lyrics.
  if (!f.lyrics) f.lyrics = cleaned(tag->get(Item::Lyrics));
  f.has_artwork = tag->has_pictures();
  return f;
}

// A primary tag made for a file that held only another kind (RIFF INFO, ID3v1,
// APE) starts with that tag's values, so an edit of one item loses no others.
void seed_from(TagAccess& tag, const TagFields& f) {
  auto put = [&](Item item, const std::optional<std::string>& v) {
    if (v) tag.set(item, *v);
  };
  put(Item::Title, f.title);
  put(Item::Artist, f.artist);
  put(Item::Album, f.album);
  put(Item::AlbumArtist, f.album_artist);
  put(Item::Composer, f.composer);
  put(Item::Genre, f.genre);
  if (f.year) {
    std::string y = std::to_string(*f.year);
    // Pads to four digits: 987 has three, so one zero goes in front and "0987" is stored.
    if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
    tag.set(Item::Date, y);
  }
  if (f.track) tag.set(Item::Track, std::to_string(*f.track));
  if (f.disc) tag.set(Item::Disc, std::to_string(*f.disc));
  // The lyrics go under the item this tag has a field for. write_copy makes the same choice, so an
  // edit replaces seeded lyrics in place.
  if (f.lyrics) tag.set(tag.has_field(Item::UnsyncedLyrics) ? Item::UnsyncedLyrics : Item::Lyrics, *f.lyrics);
}

}  // namespace

FileTags read_file_tags(const std::string& path) {
  auto ref = open_tagged(path);
  FileTags out;
  auto tag = tag_for_reading(*ref);
  // A file without a readable tag is no error: the fields stay empty and there is no cover.
  if (!tag) return out;
  out.fields = fields_of(*tag);
  if (auto c = tag->cover()) out.cover = Bytes(c->data(), c->data() + c->size());
  return out;
}

Bytes read_artwork_image(const std::string& path) {
  const std::string prefix = "Can't read the image: ";
  RegularFile file = open_readable(path, prefix);
  const int fd = file.fd.get();
  const struct stat& st = file.st;
  // Refusing by the reported size comes before the reserve below, so a huge file costs no memory.
  if (static_cast<uint64_t>(st.st_size) > kMaxArtworkBytes)
    throw AppError::msg(prefix + "the image is larger than 20 MiB");
  Bytes data;
  data.reserve(static_cast<size_t>(st.st_size));
  unsigned char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      // A signal interrupted the read before it took any data, so trying again loses nothing.
      if (errno == EINTR) continue;
      throw AppError::msg(prefix + os_error_text(errno));
    }
    if (n == 0) break;
    data.insert(data.end(), buf, buf + n);
    // The file can grow after its size was taken, so the bytes really read are counted too. The
    // buffer passes the limit by at most one read of 65536 bytes.
    if (data.size() > kMaxArtworkBytes) throw AppError::msg(prefix + "the image is larger than 20 MiB");
  }
  auto starts = [&](std::initializer_list<unsigned char> sig) {
    // The size test comes first so that a file shorter than the signature is never compared past
    // its end.
    return data.size() >= sig.size() && std::equal(sig.begin(), sig.end(), data.begin());
  };
  bool image =
      starts({0x89, 'P', 'N', 'G'}) || starts({'G', 'I', 'F', '8'}) || starts({'B', 'M'}) || starts({0xFF, 0xD8, 0xFF});
  if (!image) throw AppError::msg(prefix + "not a PNG, GIF, BMP or JPEG image");
  return data;
}

void write_file_tags(const std::string& path, const TagPatch& patch, const RestoreCover& restore) {
  // Everything that can fail without touching the file comes first.
  uint64_t original_size = check_readable(path, "Can't read tags: ");
  {
    // This handle serves the checks alone: nothing is saved through it, and it is gone at the end
    // of the block, before the replacement starts.
    auto ref = open_tagged(path);
    if (!tag_for_writing(*ref)) throw AppError::msg("This file type can't hold tags");
    // The MP4 writer trusts the box sizes it rewrites: a damaged tree is refused.
    if (dynamic_cast<TagLib::MP4::File*>(taglib_file(*ref)))
      if (auto fault = mp4_file_structure_fault(path)) throw AppError::msg("Can't write tags: " + *fault);
  }
  NumberEdit year = parse_tag_number(patch.year);
  NumberEdit track = parse_tag_number(patch.track);
  NumberEdit disc = parse_tag_number(patch.disc);
  std::optional<Bytes> new_cover;
  bool remove_cover = false;
  // Remove and Set override the patch's artwork entirely. Under FollowPatch, clear_artwork wins
  // over artwork_path, and then the image is not even read.
  switch (restore.mode) {
    case RestoreCover::Mode::Remove: remove_cover = true; break;
    case RestoreCover::Mode::Set: new_cover = restore.data; break;
    case RestoreCover::Mode::FollowPatch:
      if (patch.clear_artwork)
        remove_cover = true;
      else if (patch.artwork_path)
        new_cover = read_artwork_image(*patch.artwork_path);
      break;
  }

  // Must follow the loading of the cover, whose bytes count towards the cap.
  uint64_t max_size = save_size_cap(original_size, patch, new_cover);
  // Writes the patch into the copy; true when it is an MP4 file.
  auto write_copy = [&](const std::string& copy) {
    OpenedFile ref(copy, max_size);
    if (!ref.ok()) throw AppError::msg("Can't read tags: the file's type is not supported or its tags can't be parsed");
    std::optional<TagFields> seed;
    // The old values are taken before tag_for_writing runs; once a primary tag exists, this test
    // could no longer tell that the file had lacked one.
    if (!primary_tag_present(ref))
      if (auto other = tag_for_reading(ref)) seed = fields_of(*other);
    auto tag = tag_for_writing(ref);
    if (!tag) throw AppError::msg("This file type can't hold tags");
    if (seed) seed_from(*tag, *seed);

    // The patch goes in after the seed, so an edited or cleared item wins over the value carried
    // across.
    apply_text(*tag, Item::Title, patch.title);
    apply_text(*tag, Item::Artist, patch.artist);
    apply_text(*tag, Item::Album, patch.album);
    apply_text(*tag, Item::AlbumArtist, patch.album_artist);
    apply_text(*tag, Item::Composer, patch.composer);
    apply_text(*tag, Item::Genre, patch.genre);
    if (patch.lyrics) {
      // Both items go first: text left under the other one could show up again through the
      // fallback in fields_of. Unlike the other texts, lyrics are stored untrimmed and trimmed on
      // reading.
      tag->remove(Item::UnsyncedLyrics);
      tag->remove(Item::Lyrics);
      if (!text::is_blank(*patch.lyrics))
        tag->set(tag->has_field(Item::UnsyncedLyrics) ? Item::UnsyncedLyrics : Item::Lyrics, *patch.lyrics);
    }
    if (year.kind == NumberEdit::Kind::Clear) {
      // Clearing just Date would let an old Year show through on the next read.
      tag->remove(Item::Year);
      tag->remove(Item::Date);
    } else if (year.kind == NumberEdit::Kind::Set) {
      tag->remove(Item::Year);
      std::string y = std::to_string(year.value);
      if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
      tag->set(Item::Date, y);
    }
    for (auto [edit_n, item] : {std::pair{track, Item::Track}, std::pair{disc, Item::Disc}}) {
      // A number that is neither cleared nor set leaves its item as it was.
      if (edit_n.kind == NumberEdit::Kind::Clear) tag->remove(item);
      if (edit_n.kind == NumberEdit::Kind::Set) tag->set(item, std::to_string(edit_n.value));
    }
    if (remove_cover) tag->remove_front_covers();
    if (new_cover) {
      // Old front covers go first, so the new picture replaces them instead of joining them.
      tag->remove_front_covers();
      tag->add_front_cover(*new_cover, image_mime(*new_cover));
    }
    if (!save_primary_tag(ref)) throw AppError::msg("Can't write tags: the tag writer failed to save the file");
    return dynamic_cast<TagLib::MP4::File*>(taglib_file(ref)) != nullptr;
  };
  auto edit = [&](const std::string& copy) {
    // The writer trusts the box sizes it finds (it reads a "udta" of size 0 as
    // running to the end of the file): a copy that the check before writing would
    // refuse never replaces the original, or no later write or undo could go through.
    if (write_copy(copy))
      if (auto fault = mp4_file_structure_fault(copy)) throw AppError::msg("Can't write tags: " + *fault);
  };

  try {
    replace_via_copy(path, edit);
  } catch (const AppError& e) {
    // These errors already carry their full text; adding the prefix would repeat it or turn a read
    // error into a write error.
    if (e.kind() == AppError::Kind::Msg) throw;
    throw AppError::msg("Can't write tags: " + e.text());
  } catch (const std::exception& e) {
    throw AppError::msg(std::string("Can't write tags: ") + e.what());
  }
}

}  // namespace orvanta::tags
