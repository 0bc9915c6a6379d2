/*
 * Puts one interface over the tag formats TagLib handles: an adapter per format translates the
 * shared items into that format's own keys and frames. An OpenedFile owns the stream and the
 * TagLib object reading from it, while the adapters hold bare pointers into that object, so the
 * OpenedFile must outlive them. For reading, tags_in_order lists the tags found, the preferred one
 * first. For writing, tag_for_writing picks a single tag, edits change it in memory, and
 * save_primary_tag on the same OpenedFile puts them in the file.
 */
#include "tags/tag_access.hpp"

#include <taglib/aifffile.h>
#include <taglib/apefile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpcfile.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/unsynchronizedlyricsframe.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/wavpackfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

#include "tags/capped_stream.hpp"
#include "tags/read_stream.hpp"
#include "tags/taglib_file.hpp"

namespace orvanta::tags {

namespace {

using TagLib::ByteVector;
using TagLib::String;

// The true flag asks for UTF-8; TagLib's default is Latin-1, which cannot hold other scripts.
std::string utf8(const String& s) { return s.to8Bit(true); }
String tl(const std::string& s) { return String(s, String::UTF8); }

// The 12-entry key tables below are indexed by this number, so adding or reordering an Item means
// changing those tables in step.
size_t idx(Item i) { return static_cast<size_t>(i); }

// The pictures stay owned by the file or comment that listed them; the entries added to out hold
// the data through held_bytes.
void append_flac_pictures(const TagLib::List<TagLib::FLAC::Picture*>& list, std::vector<Picture>& out) {
  for (TagLib::FLAC::Picture* p : list)
    out.push_back({p->type() == TagLib::FLAC::Picture::FrontCover, utf8(p->mimeType()), held_bytes(p->data())});
}

// Compares the UTF-8 bytes with case folded one byte at a time, so "Mood" matches "MOOD". The cast
// to unsigned char is needed because tolower is undefined for negative values, which bytes above
// 127 can be.
bool same_name(const String& a, const std::string& b) {
  std::string s = utf8(a);
  if (s.size() != b.size()) return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// ---- ID3v2 ----
class Id3v2Access : public TagAccess {
 public:
  explicit Id3v2Access(TagLib::ID3v2::Tag* t) : t_(t) {}
  // An empty string marks an item with no frame here. get, set and remove test for it first, so
  // such an item reads as absent and writes to it do nothing.
  static constexpr std::array<const char*, 12> kIds = {"TIT2", "TPE1", "TALB", "TPE2", "TCOM", "TCON",
                                                       "TDRC", "",     "TRCK", "TPOS", "USLT", ""};

  // Looks at the first frame with the item's ID. A frame that TagLib parsed into another class
  // than the one expected fails the cast and counts as absent.
  std::optional<std::string> get(Item item) const override {
    const char* id = kIds[idx(item)];
    if (!*id) return std::nullopt;
    const auto& map = t_->frameListMap();
    auto it = map.find(id);
    if (it == map.end() || it->second.isEmpty()) return std::nullopt;
    auto* frame = it->second.front();
    if (item == Item::UnsyncedLyrics) {
      auto* l = dynamic_cast<TagLib::ID3v2::UnsynchronizedLyricsFrame*>(frame);
      if (!l) return std::nullopt;
      return utf8(l->text());
    }
    auto* tf = dynamic_cast<TagLib::ID3v2::TextIdentificationFrame*>(frame);
    if (!tf) return std::nullopt;
    // A frame of several values (ID3v2.4) holds several items: the first counts.
    TagLib::StringList values = tf->fieldList();
    if (values.isEmpty()) return std::nullopt;
    std::string text = utf8(values.front());
    if (item == Item::Genre) text = genre_name(text);
    return text;
  }
  bool has_field(Item item) const override { return *kIds[idx(item)] != 0; }
  void remove(Item item) override {
    if (has_field(item)) t_->removeFrames(kIds[idx(item)]);
  }
  void set(Item item, const std::string& text) override {
    if (!has_field(item)) return;
    // addFrame appends, so without this the old frame would stay in front and get would go on
    // returning it.
    remove(item);
    if (item == Item::UnsyncedLyrics) {
      // The tag takes ownership of a frame once it is added, so nothing is deleted here.
      auto* f = new TagLib::ID3v2::UnsynchronizedLyricsFrame(String::UTF8);
      // A lyrics frame carries a three-letter language code; this one is written whatever language
      // the text is in.
      f->setLanguage("eng");
      f->setText(tl(text));
      t_->addFrame(f);
      return;
    }
    auto* f = new TagLib::ID3v2::TextIdentificationFrame(ByteVector(kIds[idx(item)]), String::UTF8);
    f->setText(tl(text));
    t_->addFrame(f);
  }
  // User text frames share the ID TXXX and are told apart by their description, so they are
  // searched one by one. The first whose description matches decides the result, even when it
  // holds no value.
  std::optional<std::string> custom(const std::string& name) const override {
    const auto& map = t_->frameListMap();
    auto it = map.find("TXXX");
    if (it == map.end()) return std::nullopt;
    for (auto* f : it->second) {
      auto* u = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(f);
      if (!u || !same_name(u->description(), name)) continue;
      auto fields = u->fieldList();
      // TagLib lists the description at index 0 and the values after it, so a single entry means a
      // description without a value.
      if (fields.size() < 2) return std::nullopt;
      return utf8(fields[1]);
    }
    return std::nullopt;
  }
  std::vector<Picture> pictures() const override {
    std::vector<Picture> out;
    for (auto* f : picture_frames()) {
      auto* p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f);
      if (p)
        out.push_back({p->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover, utf8(p->mimeType()),
                       held_bytes(p->picture())});
    }
    return out;
  }
  void remove_front_covers() override {
    auto list = picture_frames();  // a copy: removing changes the tag's own list
    for (auto* f : list) {
      auto* p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f);
      // removeFrame also deletes the frame by default, so neither f nor p may be used after it.
      // Pictures of other types stay in the tag.
      if (p && p->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) t_->removeFrame(f);
    }
  }
  void add_front_cover(std::span<const unsigned char> bytes, const std::string& mime) override {
    const ByteVector data = byte_vector(bytes);
    auto* p = new TagLib::ID3v2::AttachedPictureFrame;
    p->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    p->setMimeType(mime);
    p->setPicture(data);
    t_->addFrame(p);
  }

 private:
  TagLib::ID3v2::FrameList picture_frames() const {
    const auto& map = t_->frameListMap();
    auto it = map.find("APIC");
    return it == map.end() ? TagLib::ID3v2::FrameList() : it->second;
  }
  // Old-style numeric genres ("17", "(17)") to their names.
  static std::string genre_name(const std::string& text) {
    // "(17)" is stripped to "17" and, like a plain "17", becomes "Rock". "(17)Rock" does not end
    // in a bracket and is returned as it stands.
    std::string t = text;
    if (t.size() > 2 && t.front() == '(' && t.back() == ')') t = t.substr(1, t.size() - 2);
    // The limit of three characters keeps stoi in range and leaves a text such as "1984" alone.
    if (t.empty() || t.size() > 3) return text;
    for (char c : t)
      if (c < '0' || c > '9') return text;
    // A number outside the ID3v1 genre list, such as 250, has no name, so the original text is
    // kept, brackets included.
    String name = TagLib::ID3v1::genre(std::stoi(t));
    return name.isEmpty() ? text : utf8(name);
  }
  TagLib::ID3v2::Tag* t_;
};

// ---- MP4 ----
class Mp4Access : public TagAccess {
 public:
  explicit Mp4Access(TagLib::MP4::Tag* t) : t_(t) {}
  // An octal escape ends after three digits. Written in hex, the escape in the third key would run
  // on into the "a" of "alb", which is a hex digit too.
  static constexpr std::array<const char*, 12> kKeys = {"\251nam", "\251ART", "\251alb", "aART", "\251wrt", "\251gen",
                                                        "\251day", "",        "trkn",    "disk", "",        "\251lyr"};
  // These two items are stored as a number and a total rather than as text, so get and set treat
  // them apart.
  static bool is_pair(Item i) { return i == Item::Track || i == Item::Disc; }

  std::optional<std::string> get(Item item) const override {
    const char* k = kKeys[idx(item)];
    if (!*k || !t_->contains(k)) return std::nullopt;
    auto it = t_->item(k);
    if (is_pair(item)) {
      auto pair = it.toIntPair();
      // The total is left out: a stored 3 of 12 reads as "3".
      return std::to_string(pair.first);
    }
    auto list = it.toStringList();
    if (list.isEmpty()) return std::nullopt;
    return utf8(list.front());
  }
  bool has_field(Item item) const override { return *kKeys[idx(item)] != 0; }
  void remove(Item item) override {
    if (has_field(item)) t_->removeItem(kKeys[idx(item)]);
  }
  void set(Item item, const std::string& text) override {
    const char* k = kKeys[idx(item)];
    if (!*k) return;
    if (is_pair(item)) {
      // Keeps the stored total: setting "5" over 3 of 12 writes 5 of 12. With no item yet the
      // total is 0.
      int total = t_->contains(k) ? t_->item(k).toIntPair().second : 0;
      // The text must begin with a number, since std::stoul throws when it finds none.
      t_->setItem(k, TagLib::MP4::Item(static_cast<int>(std::stoul(text)), total));
      return;
    }
    t_->setItem(k, TagLib::MP4::Item(TagLib::StringList(tl(text))));
  }
  // Free-form items are keyed by the prefix and then a name. The map compares keys with case, so
  // the items are walked instead: the prefix must match exactly, the name in any case, and the
  // first match decides.
  std::optional<std::string> custom(const std::string& name) const override {
    const std::string prefix = "----:com.apple.iTunes:";
    for (const auto& [key, value] : t_->itemMap()) {
      std::string k = utf8(key);
      if (k.rfind(prefix, 0) != 0 || !same_name(String(k.substr(prefix.size()), String::UTF8), name)) continue;
      auto list = value.toStringList();
      if (list.isEmpty()) return std::nullopt;
      return utf8(list.front());
    }
    return std::nullopt;
  }
  // MP4 cover art carries no picture type: every cover counts as the front cover.
  std::vector<Picture> pictures() const override {
    std::vector<Picture> out;
    if (!t_->contains("covr")) return out;
    for (const TagLib::MP4::CoverArt& art : t_->item("covr").toCoverArtList()) {
      std::string mime;
      switch (art.format()) {
        case TagLib::MP4::CoverArt::PNG: mime = "image/png"; break;
        case TagLib::MP4::CoverArt::JPEG: mime = "image/jpeg"; break;
        case TagLib::MP4::CoverArt::BMP: mime = "image/bmp"; break;
        case TagLib::MP4::CoverArt::GIF: mime = "image/gif"; break;
        // Another format leaves the MIME type empty; the picture is still listed.
        default: break;
      }
      out.push_back({true, mime, held_bytes(art.data())});
    }
    return out;
  }
  // Since covers have no type, this drops the whole cover list.
  void remove_front_covers() override { t_->removeItem("covr"); }
  void add_front_cover(std::span<const unsigned char> bytes, const std::string& mime) override {
    const ByteVector data = byte_vector(bytes);
    // A MIME type not named here, an empty one included, is stored as JPEG.
    auto format = mime == "image/png"   ? TagLib::MP4::CoverArt::PNG
                  : mime == "image/gif" ? TagLib::MP4::CoverArt::GIF
                  : mime == "image/bmp" ? TagLib::MP4::CoverArt::BMP
                                        : TagLib::MP4::CoverArt::JPEG;
    TagLib::MP4::CoverArtList list;
    list.append(TagLib::MP4::CoverArt(format, data));
    // setItem replaces the item, so the new cover ends up as the only one even if the old ones
    // were not removed first.
    t_->setItem("covr", TagLib::MP4::Item(list));
  }

 private:
  TagLib::MP4::Tag* t_;
};

// ---- Vorbis comments (FLAC pictures live in the FLAC file's own blocks) ----
class XiphAccess : public TagAccess {
 public:
  // flac is null for Ogg files, whose pictures live inside the comment itself. When it is set, new
  // covers go to the FLAC file's blocks.
  XiphAccess(TagLib::Ogg::XiphComment* t, TagLib::FLAC::File* flac) : t_(t), flac_(flac) {}
  static constexpr std::array<const char*, 12> kKeys = {"TITLE",       "ARTIST",     "ALBUM",          "ALBUMARTIST",
                                                        "COMPOSER",    "GENRE",      "DATE",           "YEAR",
                                                        "TRACKNUMBER", "DISCNUMBER", "UNSYNCEDLYRICS", "LYRICS"};

  std::optional<std::string> get(Item item) const override { return custom(kKeys[idx(item)]); }
  bool has_field(Item) const override { return true; }
  void remove(Item item) override { t_->removeFields(kKeys[idx(item)]); }
  // The last argument replaces the values already under the key; without it the new text would be
  // added behind them and get would return the old one.
  void set(Item item, const std::string& text) override { t_->addField(kKeys[idx(item)], tl(text), true); }
  std::optional<std::string> custom(const std::string& name) const override {
    const auto& map = t_->fieldListMap();
    // TagLib keeps comment field names in upper case, so raising the name first makes the lookup
    // ignore case.
    auto it = map.find(String(name, String::UTF8).upper());
    if (it == map.end() || it->second.isEmpty()) return std::nullopt;
    return utf8(it->second.front());
  }
  std::vector<Picture> pictures() const override {
    std::vector<Picture> out;
    // The file's own blocks are listed before pictures inside the comment, so cover_of prefers a
    // front cover found in a block.
    if (flac_) append_flac_pictures(flac_->pictureList(), out);
    append_flac_pictures(t_->pictureList(), out);
    return out;
  }
  void remove_front_covers() override {
    if (flac_) {
      // pictureList returns the list by value, so removing during the loop does not disturb it.
      // The true flag deletes the picture as well, so p is dead after the call.
      for (auto* p : flac_->pictureList())
        if (p->type() == TagLib::FLAC::Picture::FrontCover) flac_->removePicture(p, true);
    }
    for (auto* p : t_->pictureList())
      if (p->type() == TagLib::FLAC::Picture::FrontCover) t_->removePicture(p, true);
  }
  void add_front_cover(std::span<const unsigned char> bytes, const std::string& mime) override {
    const ByteVector data = byte_vector(bytes);
    // Ownership passes to the file or the comment that addPicture is called on below.
    auto* p = new TagLib::FLAC::Picture;
    p->setType(TagLib::FLAC::Picture::FrontCover);
    p->setMimeType(mime);
    p->setData(data);
    if (flac_)
      flac_->addPicture(p);
    else
      t_->addPicture(p);
  }

 private:
  TagLib::Ogg::XiphComment* t_;
  TagLib::FLAC::File* flac_;
};

// ---- APE ----
class ApeAccess : public TagAccess {
 public:
  explicit ApeAccess(TagLib::APE::Tag* t) : t_(t) {}
  static constexpr std::array<const char*, 12> kKeys = {"Title",    "Artist", "Album",          "Album Artist",
                                                        "Composer", "Genre",  "Year",           "",
                                                        "Track",    "Disc",   "UnsyncedLyrics", "Lyrics"};
  std::optional<std::string> get(Item item) const override {
    const char* k = kKeys[idx(item)];
    // custom does the lookup and raises the key to upper case, so the mixed-case spelling in the
    // table does not matter for reading.
    return *k ? custom(k) : std::nullopt;
  }
  bool has_field(Item item) const override { return *kKeys[idx(item)] != 0; }
  void remove(Item item) override {
    if (has_field(item)) t_->removeItem(kKeys[idx(item)]);
  }
  void set(Item item, const std::string& text) override {
    // The true flag replaces the existing values instead of adding one more.
    if (has_field(item)) t_->addValue(kKeys[idx(item)], tl(text), true);
  }
  std::optional<std::string> custom(const std::string& name) const override {
    const auto& map = t_->itemListMap();
    auto it = map.find(String(name, String::UTF8).upper());
    // An APE item may also be binary or a locator; under a text name such an item counts as
    // absent.
    if (it == map.end() || it->second.type() != TagLib::APE::Item::Text || it->second.values().isEmpty())
      return std::nullopt;
    return utf8(it->second.values().front());
  }
  // Binary "Cover Art (…)" items: a file name, a NUL, then the picture; no MIME type.
  std::vector<Picture> pictures() const override {
    std::vector<Picture> out;
    for (const auto& [key, item] : t_->itemListMap()) {
      if (item.type() != TagLib::APE::Item::Binary || !utf8(key).starts_with("COVER ART")) continue;
      ByteVector raw = item.binaryData();
      // For "cover", a NUL and the data, the NUL is at 5 and the picture starts at 6. find gives
      // -1 when there is no NUL, and then the whole value is taken as the picture.
      int nul = raw.find('\0');
      out.push_back({key == "COVER ART (FRONT)", std::string(), held_bytes(nul < 0 ? raw : raw.mid(nul + 1))});
    }
    return out;
  }
  // Works by key, so cover items under other names, such as a back cover, stay.
  void remove_front_covers() override { t_->removeItem("COVER ART (FRONT)"); }
  void add_front_cover(std::span<const unsigned char> bytes, const std::string&) override {
    const ByteVector data = byte_vector(bytes);
    TagLib::APE::Item item;
    item.setKey("COVER ART (FRONT)");
    // Built from a C string, the vector holds five bytes without the terminator, so the NUL that
    // pictures looks for is appended separately.
    ByteVector raw("cover");
    raw.append('\0');
    raw.append(data);
    // This also switches the item's type to binary, which pictures requires.
    item.setBinaryData(raw);
    t_->setItem("COVER ART (FRONT)", item);
  }

 private:
  TagLib::APE::Tag* t_;
};

// ---- RIFF INFO (read only in practice: WAV files write ID3v2) ----
class InfoAccess : public TagAccess {
 public:
  explicit InfoAccess(TagLib::RIFF::Info::Tag* t) : t_(t) {}
  static constexpr std::array<const char*, 12> kIds = {"INAM", "IART", "IPRD", "", "IMUS", "IGNR",
                                                       "ICRD", "",     "ITRK", "", "",     ""};
  std::optional<std::string> get(Item item) const override {
    const char* id = kIds[idx(item)];
    if (!*id) return std::nullopt;
    String s = t_->fieldText(id);
    if (s.isEmpty() && item == Item::Track) s = t_->fieldText("IPRT");  // what ffmpeg writes
    // fieldText returns an empty string for a missing field, so missing and empty fields both read
    // as absent.
    if (s.isEmpty()) return std::nullopt;
    return utf8(s);
  }
  bool has_field(Item item) const override { return *kIds[idx(item)] != 0; }
  void remove(Item item) override {
    if (has_field(item)) t_->removeField(kIds[idx(item)]);
  }
  void set(Item item, const std::string& text) override {
    if (has_field(item)) t_->setFieldText(kIds[idx(item)], tl(text));
  }
  std::optional<std::string> custom(const std::string&) const override { return std::nullopt; }
  std::vector<Picture> pictures() const override { return {}; }
  void remove_front_covers() override {}
  void add_front_cover(std::span<const unsigned char>, const std::string&) override {}

 private:
  TagLib::RIFF::Info::Tag* t_;
};

// ---- ID3v1 (read only) ----
class Id3v1Access : public TagAccess {
 public:
  explicit Id3v1Access(TagLib::ID3v1::Tag* t) : t_(t) {}
  // ID3v1 gives year and track as numbers, with 0 for unset. A 0 leaves s empty and so reads as
  // absent, while track 7 becomes "7". Items without a case end the same way.
  std::optional<std::string> get(Item item) const override {
    String s;
    switch (item) {
      case Item::Title: s = t_->title(); break;
      case Item::Artist: s = t_->artist(); break;
      case Item::Album: s = t_->album(); break;
      case Item::Genre: s = t_->genre(); break;
      case Item::Date:
        if (t_->year()) s = String::number(static_cast<int>(t_->year()));
        break;
      case Item::Track:
        if (t_->track()) s = String::number(static_cast<int>(t_->track()));
        break;
      default: break;
    }
    if (s.isEmpty()) return std::nullopt;
    return utf8(s);
  }
  // False for each item, in keeping with the empty write methods below.
  bool has_field(Item) const override { return false; }
  void remove(Item) override {}
  void set(Item, const std::string&) override {}
  std::optional<std::string> custom(const std::string&) const override { return std::nullopt; }
  std::vector<Picture> pictures() const override { return {}; }
  void remove_front_covers() override {}
  void add_front_cover(std::span<const unsigned char>, const std::string&) override {}

 private:
  TagLib::ID3v1::Tag* t_;
};

// A template because the MPEG, APE, MPC and WavPack file classes offer these calls without a
// common base that declares them. APE comes before ID3v1, whose text fields are cut at 30 bytes.
// The false argument keeps TagLib from creating a tag.
template <class F>
void add_ape_and_v1(F* f, std::vector<std::unique_ptr<TagAccess>>& out) {
  if (f->hasAPETag()) out.push_back(std::make_unique<ApeAccess>(f->APETag(false)));
  if (f->hasID3v1Tag()) out.push_back(std::make_unique<Id3v1Access>(f->ID3v1Tag(false)));
}

// "song.AAC" gives "aac" and matches. A path without a dot gives an empty extension, and a dot in
// a folder name gives one with a slash in it, so neither matches.
bool raw_aac_name(const std::string& path) {
  auto dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == "aac" && path.find('/', dot) == std::string::npos;
}

}  // namespace

OpenedFile::Parts::~Parts() = default;

namespace {

// A stream that did not open leaves both aac and ref empty, which ok reports as false. TagLib does
// not take ownership of the stream it is given, so p.stream has to outlive whichever object is
// made here.
void open_parts(OpenedFile::Parts& p, const std::string& path, bool read_properties) {
  if (!p.stream->isOpen()) return;
  if (raw_aac_name(path))
    p.aac = std::make_unique<TagLib::MPEG::File>(p.stream.get(), TagLib::ID3v2::FrameFactory::instance(), false);
  else
    p.ref = std::make_unique<TagLib::FileRef>(p.stream.get(), read_properties);
}

}  // namespace

OpenedFile::OpenedFile(const std::string& path, Properties properties) : parts_(std::make_unique<Parts>()) {
  parts_->stream = std::make_unique<ReadStream>(path);
  open_parts(*parts_, path, properties == Properties::Read);
}

// Audio properties are not read on this path, so length_seconds gives 0 for a file opened this
// way.
OpenedFile::OpenedFile(const std::string& path, uint64_t max_size) : parts_(std::make_unique<Parts>()) {
  parts_->stream = std::make_unique<CappedFileStream>(path, max_size);
  open_parts(*parts_, path, false);
}

OpenedFile::~OpenedFile() = default;

// Must be true before the functions that go through taglib_file are used: with neither part set,
// taglib_file would dereference a null ref.
bool OpenedFile::ok() const {
  if (parts_->aac) return parts_->aac->isOpen();  // no MPEG frames in it, so never "valid"
  return parts_->ref && !parts_->ref->isNull() && parts_->ref->file()->isValid();
}

bool OpenedFile::raw_aac() const { return parts_->aac != nullptr; }

// TagLib gives no properties object when they were not asked for, and that reads as 0. Otherwise
// 254300 ms becomes 254.3.
double OpenedFile::length_seconds() const {
  const TagLib::AudioProperties* p = taglib_file(*this)->audioProperties();
  return p ? static_cast<double>(p->lengthInMilliseconds()) / 1000.0 : 0.0;
}

// Answers for files opened as MPEG, raw AAC included; an ID3v2 tag in a FLAC, WAV or AIFF file
// gives false.
bool OpenedFile::has_id3v2_tag() const {
  auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(taglib_file(*this));
  return mpeg && mpeg->hasID3v2Tag();
}

TagLib::File* taglib_file(const OpenedFile& file) {
  const OpenedFile::Parts& p = file.parts();
  return p.aac ? p.aac.get() : p.ref->file();
}

// Copying a ByteVector shares its buffer, so the picture's bytes are not duplicated. The pointer
// is taken through a const vector because the non-const data() would detach and copy them. It is
// valid only while that buffer lives, which is why kept is handed over with it.
HeldBytes held_bytes(const ByteVector& bytes) {
  auto kept = std::make_shared<const ByteVector>(bytes);
  return HeldBytes(kept, reinterpret_cast<const unsigned char*>(kept->data()), kept->size());
}

// The bytes are copied, so the caller's span has to last only for this call.
ByteVector byte_vector(std::span<const unsigned char> bytes) {
  return ByteVector(reinterpret_cast<const char*>(bytes.data()), static_cast<unsigned>(bytes.size()));
}

// p points into the local list, so the data is returned by value before the list is destroyed.
std::optional<HeldBytes> TagAccess::cover() const {
  auto list = pictures();
  const Picture* p = cover_of(list);
  if (!p) return std::nullopt;
  return p->data;
}

// The first picture marked as front cover wins, else the first of any kind: back then front gives
// the front, back then artist gives the back, and an empty list gives null. The result points into
// the vector passed in and must not be used after that vector changes or goes away.
const Picture* cover_of(const std::vector<Picture>& pictures) {
  for (const Picture& p : pictures)
    if (p.front_cover) return &p;
  return pictures.empty() ? nullptr : &pictures.front();
}

// The order within a branch is the reading preference, because tag_for_reading takes the first
// entry. Getters that could create a tag are passed false, so listing adds nothing to the file
// object. An unrecognised type gives an empty list.
std::vector<std::unique_ptr<TagAccess>> tags_in_order(const OpenedFile& opened) {
  TagLib::File* file = taglib_file(opened);
  std::vector<std::unique_ptr<TagAccess>> out;
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
    if (mpeg->hasID3v2Tag()) out.push_back(std::make_unique<Id3v2Access>(mpeg->ID3v2Tag(false)));
    add_ape_and_v1(mpeg, out);
  } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
    if (mp4->hasMP4Tag()) out.push_back(std::make_unique<Mp4Access>(mp4->tag()));
  } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    // Passing the file along lets the adapter reach the FLAC picture blocks, which the comment
    // does not hold.
    if (flac->hasXiphComment()) out.push_back(std::make_unique<XiphAccess>(flac->xiphComment(false), flac));
    if (flac->hasID3v2Tag()) out.push_back(std::make_unique<Id3v2Access>(flac->ID3v2Tag(false)));
    if (flac->hasID3v1Tag()) out.push_back(std::make_unique<Id3v1Access>(flac->ID3v1Tag(false)));
  } else if (auto* ogg_flac = dynamic_cast<TagLib::Ogg::FLAC::File*>(file)) {
    // Ogg::FLAC::File derives from Ogg::File, so it has to be tested before the general Ogg
    // branch, which does not check whether a comment is present.
    if (ogg_flac->hasXiphComment()) out.push_back(std::make_unique<XiphAccess>(ogg_flac->tag(), nullptr));
  } else if (auto* ogg = dynamic_cast<TagLib::Ogg::File*>(file)) {
    // Vorbis, Opus and Speex files come through here; the cast keeps out an Ogg file whose tag is
    // of another kind.
    if (auto* x = dynamic_cast<TagLib::Ogg::XiphComment*>(ogg->tag()))
      out.push_back(std::make_unique<XiphAccess>(x, nullptr));
  } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
    // A WAV file object holds tag objects even when the file has no tags, so these checks keep
    // empty ones out of the list.
    if (wav->hasID3v2Tag()) out.push_back(std::make_unique<Id3v2Access>(wav->ID3v2Tag()));
    if (wav->hasInfoTag()) out.push_back(std::make_unique<InfoAccess>(wav->InfoTag()));
  } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
    if (aiff->hasID3v2Tag()) out.push_back(std::make_unique<Id3v2Access>(aiff->tag()));
  } else if (auto* ape = dynamic_cast<TagLib::APE::File*>(file)) {
    add_ape_and_v1(ape, out);
  } else if (auto* mpc = dynamic_cast<TagLib::MPC::File*>(file)) {
    add_ape_and_v1(mpc, out);
  } else if (auto* wavpack = dynamic_cast<TagLib::WavPack::File*>(file)) {
    add_ape_and_v1(wavpack, out);
  }
  return out;
}

std::unique_ptr<TagAccess> tag_for_reading(const OpenedFile& file) {
  auto tags = tags_in_order(file);
  if (tags.empty()) return nullptr;
  // The remaining adapters are destroyed with the vector; they only point at TagLib's tags, so the
  // tags themselves are not affected.
  return std::move(tags.front());
}

std::vector<Picture> all_pictures(const OpenedFile& file) { return all_pictures(file, tags_in_order(file)); }

// The tags must come from the same file. When a FLAC file has a comment, its adapter already lists
// the picture blocks, and adding them here as well would count each one twice.
std::vector<Picture> all_pictures(const OpenedFile& file, const std::vector<std::unique_ptr<TagAccess>>& tags) {
  std::vector<Picture> out;
  // A FLAC file's picture blocks belong with its comment, but count without one too.
  if (auto* f = dynamic_cast<TagLib::FLAC::File*>(taglib_file(file)); f && !f->hasXiphComment())
    append_flac_pictures(f->pictureList(), out);
  for (const auto& tag : tags) {
    auto list = tag->pictures();
    out.insert(out.end(), list.begin(), list.end());
  }
  return out;
}

// Passing true creates a missing tag in memory; the file itself changes only on save. MPEG, raw
// AAC, WAV and AIFF files get ID3v2, FLAC and Ogg get Vorbis comments, and APE, MPC and WavPack
// get APE tags. The result is null when the type is not handled or its tag is not usable, so
// callers must check it.
std::unique_ptr<TagAccess> tag_for_writing(const OpenedFile& opened) {
  TagLib::File* file = taglib_file(opened);
  if (auto* f = dynamic_cast<TagLib::MPEG::File*>(file)) return std::make_unique<Id3v2Access>(f->ID3v2Tag(true));
  if (auto* f = dynamic_cast<TagLib::MP4::File*>(file)) {
    return f->tag() ? std::make_unique<Mp4Access>(f->tag()) : nullptr;
  }
  if (auto* f = dynamic_cast<TagLib::FLAC::File*>(file)) return std::make_unique<XiphAccess>(f->xiphComment(true), f);
  if (auto* f = dynamic_cast<TagLib::Ogg::File*>(file)) {
    // Ogg FLAC needs no branch of its own here, since its tag is a Vorbis comment too; its
    // pictures go into that comment.
    auto* x = dynamic_cast<TagLib::Ogg::XiphComment*>(f->tag());
    return x ? std::make_unique<XiphAccess>(x, nullptr) : nullptr;
  }
  // WAV and AIFF files hold an ID3v2 tag object from the start, so there is no create flag to
  // pass.
  if (auto* f = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) return std::make_unique<Id3v2Access>(f->ID3v2Tag());
  if (auto* f = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) return std::make_unique<Id3v2Access>(f->tag());
  if (auto* f = dynamic_cast<TagLib::APE::File*>(file)) return std::make_unique<ApeAccess>(f->APETag(true));
  if (auto* f = dynamic_cast<TagLib::MPC::File*>(file)) return std::make_unique<ApeAccess>(f->APETag(true));
  if (auto* f = dynamic_cast<TagLib::WavPack::File*>(file)) return std::make_unique<ApeAccess>(f->APETag(true));
  return nullptr;
}

// Asks about the same kind of tag that tag_for_writing picks, so a WAV file with just an INFO tag,
// or an MP3 with just ID3v1, gives false.
bool primary_tag_present(const OpenedFile& opened) {
  TagLib::File* file = taglib_file(opened);
  if (auto* f = dynamic_cast<TagLib::MPEG::File*>(file)) return f->hasID3v2Tag();
  if (auto* f = dynamic_cast<TagLib::FLAC::File*>(file)) return f->hasXiphComment();
  if (auto* f = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) return f->hasID3v2Tag();
  if (auto* f = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) return f->hasID3v2Tag();
  if (auto* f = dynamic_cast<TagLib::APE::File*>(file)) return f->hasAPETag();
  if (auto* f = dynamic_cast<TagLib::MPC::File*>(file)) return f->hasAPETag();
  if (auto* f = dynamic_cast<TagLib::WavPack::File*>(file)) return f->hasAPETag();
  // MP4, Ogg other than native FLAC, and unrecognised types end here and count as having their
  // tag.
  return true;
}

namespace {
// A 2.3 tag stays 2.3. A missing tag and other versions, such as 2.2, are written as 2.4.
TagLib::ID3v2::Version version_of(TagLib::ID3v2::Tag* t) {
  return t && t->header()->majorVersion() == 3 ? TagLib::ID3v2::v3 : TagLib::ID3v2::v4;
}
}  // namespace

bool save_primary_tag(const OpenedFile& opened) {
  TagLib::File* file = taglib_file(opened);
  // Writes the ID3v2 tag alone. StripNone leaves APE and ID3v1 tags in the file, and
  // DoNotDuplicate stops TagLib from copying values between ID3v1 and ID3v2.
  if (auto* f = dynamic_cast<TagLib::MPEG::File*>(file))
    return f->save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, version_of(f->ID3v2Tag(false)),
                   TagLib::File::DoNotDuplicate);
  // Naming ID3v2 with StripNone leaves an INFO tag as it was.
  if (auto* f = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
    return f->save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, version_of(f->ID3v2Tag()));
  if (auto* f = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) return f->save(version_of(f->tag()));
  if (auto* f = dynamic_cast<TagLib::APE::File*>(file)) return f->save();
  return file->save();
}

// Judges by the leading bytes alone. Empty or unrecognised data is called JPEG, the same fallback
// that the MP4 adapter uses for covers.
std::string image_mime(std::span<const unsigned char> d) {
  auto starts = [&](std::initializer_list<unsigned char> sig) {
    // The size test comes first because std::equal would otherwise read past the end: a single
    // byte fails even the two-byte BMP check.
    return d.size() >= sig.size() && std::equal(sig.begin(), sig.end(), d.begin());
  };
  if (starts({0x89, 0x50, 0x4E, 0x47})) return "image/png";
  // The four bytes are common to both GIF versions, GIF87a and GIF89a.
  if (starts({'G', 'I', 'F', '8'})) return "image/gif";
  if (starts({'B', 'M'})) return "image/bmp";
  return "image/jpeg";
}

}  // namespace orvanta::tags
