#include "scanner/tag_source.hpp"

#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mp4file.h>
#include <taglib/mp4tag.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/speexfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <memory>

#include "scanner/aac_length.hpp"
#include "scanner/name_rules.hpp"
#include "scanner/path_rules.hpp"

namespace orvanta::scanner {

namespace {

std::optional<std::string> first_value(const TagLib::PropertyMap& map, const char* key) {
  auto it = map.find(key);
  if (it == map.end() || it->second.isEmpty()) return std::nullopt;
  return it->second.front().to8Bit(true);
}

// Tag::properties() is not virtual in TagLib 1.x: ask the concrete tag.
TagLib::PropertyMap properties_of(const TagLib::Tag* tag) {
  if (auto* t = dynamic_cast<const TagLib::ID3v2::Tag*>(tag)) return t->properties();
  if (auto* t = dynamic_cast<const TagLib::MP4::Tag*>(tag)) return t->properties();
  if (auto* t = dynamic_cast<const TagLib::Ogg::XiphComment*>(tag)) return t->properties();
  if (auto* t = dynamic_cast<const TagLib::APE::Tag*>(tag)) return t->properties();
  if (auto* t = dynamic_cast<const TagLib::ID3v1::Tag*>(tag)) return t->properties();
  return tag->properties();
}

TagTexts texts_of(const TagLib::Tag* tag) {
  TagLib::PropertyMap map = properties_of(tag);
  TagTexts t;
  t.title = first_value(map, "TITLE");
  t.artist = first_value(map, "ARTIST");
  t.album = first_value(map, "ALBUM");
  t.album_artist = first_value(map, "ALBUMARTIST");
  t.composer = first_value(map, "COMPOSER");
  t.genre = first_value(map, "GENRE");
  t.date = first_value(map, "DATE");
  t.year = first_value(map, "YEAR");
  t.track = first_value(map, "TRACKNUMBER");
  t.disc = first_value(map, "DISCNUMBER");
  return t;
}

std::vector<unsigned char> bytes_of(const TagLib::ByteVector& v) {
  return std::vector<unsigned char>(reinterpret_cast<const unsigned char*>(v.data()),
                                    reinterpret_cast<const unsigned char*>(v.data()) + v.size());
}

void add_id3v2_pictures(TagLib::ID3v2::Tag* tag, std::vector<EmbeddedPicture>& out) {
  if (!tag) return;
  for (TagLib::ID3v2::Frame* f : tag->frameList("APIC")) {
    auto* pic = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(f);
    if (!pic) continue;
    out.push_back({pic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover, pic->mimeType().to8Bit(true),
                   bytes_of(pic->picture())});
  }
}

void add_flac_pictures(const TagLib::List<TagLib::FLAC::Picture*>& list, std::vector<EmbeddedPicture>& out) {
  for (TagLib::FLAC::Picture* pic : list) {
    out.push_back({pic->type() == TagLib::FLAC::Picture::FrontCover, pic->mimeType().to8Bit(true),
                   bytes_of(pic->data())});
  }
}

void add_mp4_pictures(TagLib::MP4::Tag* tag, std::vector<EmbeddedPicture>& out) {
  if (!tag || !tag->contains("covr")) return;
  for (const TagLib::MP4::CoverArt& art : tag->item("covr").toCoverArtList()) {
    std::string mime;
    switch (art.format()) {
      case TagLib::MP4::CoverArt::PNG: mime = "image/png"; break;
      case TagLib::MP4::CoverArt::JPEG: mime = "image/jpeg"; break;
      case TagLib::MP4::CoverArt::BMP: mime = "image/bmp"; break;
      case TagLib::MP4::CoverArt::GIF: mime = "image/gif"; break;
      default: break;
    }
    out.push_back({false, mime, bytes_of(art.data())});
  }
}

double seconds_of(const TagLib::AudioProperties* p) {
  return p ? static_cast<double>(p->lengthInMilliseconds()) / 1000.0 : 0.0;
}

// Picks the primary tag when present, else the first present tag in file order.
struct Candidate {
  const TagLib::Tag* tag;
  bool present;
};
std::optional<TagTexts> choose(std::initializer_list<Candidate> primary_first_then_file_order) {
  for (const Candidate& c : primary_first_then_file_order) {
    if (c.tag && c.present) return texts_of(c.tag);
  }
  return std::nullopt;
}

std::optional<FileTags> read_mpeg(TagLib::IOStream* s, bool aac, const std::filesystem::path& path) {
  TagLib::MPEG::File f(s, TagLib::ID3v2::FrameFactory::instance(), !aac);
  if (!f.isOpen()) return std::nullopt;
  // A raw AAC stream has no MPEG frames; its ID3v2 tag is still read.
  if (!aac && !f.isValid()) return std::nullopt;
  FileTags out;
  if (aac) {
    auto d = aac_duration(path);
    if (!d && !f.hasID3v2Tag()) return std::nullopt;
    out.duration = d.value_or(0);
  } else {
    out.duration = seconds_of(f.audioProperties());
  }
  bool v2 = f.hasID3v2Tag(), ape = f.hasAPETag(), v1 = f.hasID3v1Tag();
  out.tag = choose({{v2 ? f.ID3v2Tag() : nullptr, v2},
                    {ape ? f.APETag() : nullptr, ape},
                    {v1 ? f.ID3v1Tag() : nullptr, v1}});
  if (v2) add_id3v2_pictures(f.ID3v2Tag(), out.pictures);
  return out;
}

std::optional<FileTags> read_mp4(TagLib::IOStream* s) {
  TagLib::MP4::File f(s);
  if (!f.isValid()) return std::nullopt;
  FileTags out;
  out.duration = seconds_of(f.audioProperties());
  bool has = f.hasMP4Tag();
  out.tag = choose({{has ? f.tag() : nullptr, has}});
  if (has) add_mp4_pictures(f.tag(), out.pictures);
  return out;
}

std::optional<FileTags> read_wav(TagLib::IOStream* s) {
  TagLib::RIFF::WAV::File f(s);
  if (!f.isValid()) return std::nullopt;
  FileTags out;
  out.duration = seconds_of(f.audioProperties());
  bool v2 = f.hasID3v2Tag(), info = f.hasInfoTag();
  out.tag = choose({{v2 ? f.ID3v2Tag() : nullptr, v2}, {info ? f.InfoTag() : nullptr, info}});
  if (v2) add_id3v2_pictures(f.ID3v2Tag(), out.pictures);
  return out;
}

std::optional<FileTags> read_aiff(TagLib::IOStream* s) {
  TagLib::RIFF::AIFF::File f(s);
  if (!f.isValid()) return std::nullopt;
  FileTags out;
  out.duration = seconds_of(f.audioProperties());
  bool v2 = f.hasID3v2Tag();
  out.tag = choose({{v2 ? f.tag() : nullptr, v2}});
  if (v2) add_id3v2_pictures(f.tag(), out.pictures);
  return out;
}

std::optional<FileTags> read_flac(TagLib::IOStream* s) {
  TagLib::FLAC::File f(s, TagLib::ID3v2::FrameFactory::instance());
  if (!f.isValid()) return std::nullopt;
  FileTags out;
  out.duration = seconds_of(f.audioProperties());
  bool x = f.hasXiphComment(), v2 = f.hasID3v2Tag(), v1 = f.hasID3v1Tag();
  out.tag = choose({{x ? f.xiphComment() : nullptr, x},
                    {v2 ? f.ID3v2Tag() : nullptr, v2},
                    {v1 ? f.ID3v1Tag() : nullptr, v1}});
  add_flac_pictures(f.pictureList(), out.pictures);
  if (x) add_flac_pictures(f.xiphComment()->pictureList(), out.pictures);
  if (v2) add_id3v2_pictures(f.ID3v2Tag(), out.pictures);
  return out;
}

template <class OggFile>
std::optional<FileTags> read_ogg_as(TagLib::IOStream* s) {
  s->seek(0);
  OggFile f(s);
  if (!f.isValid()) return std::nullopt;
  FileTags out;
  out.duration = seconds_of(f.audioProperties());
  TagLib::Ogg::XiphComment* x = f.tag();
  out.tag = choose({{x, x != nullptr}});
  if (x) add_flac_pictures(x->pictureList(), out.pictures);
  return out;
}

std::optional<FileTags> read_ogg(TagLib::IOStream* s) {
  if (auto r = read_ogg_as<TagLib::Ogg::Vorbis::File>(s)) return r;
  if (auto r = read_ogg_as<TagLib::Ogg::Opus::File>(s)) return r;
  if (auto r = read_ogg_as<TagLib::Ogg::FLAC::File>(s)) return r;
  return read_ogg_as<TagLib::Ogg::Speex::File>(s);
}

// A file whose extension names another format: TagLib's own detection, tags only.
std::optional<FileTags> read_generic(TagLib::IOStream* s) {
  s->seek(0);
  TagLib::FileRef ref(s);
  if (ref.isNull() || !ref.file()->isValid()) return std::nullopt;
  FileTags out;
  out.duration = seconds_of(ref.audioProperties());
  if (ref.tag() && !ref.tag()->isEmpty()) out.tag = texts_of(ref.tag());
  return out;
}

}  // namespace

std::optional<FileTags> read_file_tags_readonly(const std::filesystem::path& path) {
  try {
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return std::nullopt;
    std::string ext = ascii_lower(name_extension(path.filename().native()));
    std::optional<FileTags> r;
    if (ext == "mp3") r = read_mpeg(&stream, false, path);
    else if (ext == "aac") r = read_mpeg(&stream, true, path);
    else if (ext == "m4a") r = read_mp4(&stream);
    else if (ext == "wav") r = read_wav(&stream);
    else if (ext == "aif" || ext == "aiff") r = read_aiff(&stream);
    else if (ext == "flac") r = read_flac(&stream);
    else if (ext == "ogg") r = read_ogg(&stream);
    if (!r) r = read_generic(&stream);
    return r;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace orvanta::scanner
