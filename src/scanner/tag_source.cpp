/*
 * Opens an audio file through the tag layer and collects its length, the texts of one tag and the
 * pictures of all its tags into a single record.
 */
#include "scanner/tag_source.hpp"

#include "scanner/aac_length.hpp"

namespace orvanta::scanner {

namespace {

TagTexts texts_of(const tags::TagAccess& tag) {
  using tags::Item;
  TagTexts t;
  t.title = tag.get(Item::Title);
  t.artist = tag.get(Item::Artist);
  t.album = tag.get(Item::Album);
  t.album_artist = tag.get(Item::AlbumArtist);
  t.composer = tag.get(Item::Composer);
  t.genre = tag.get(Item::Genre);
  t.date = tag.get(Item::Date);
  t.year = tag.get(Item::Year);
  t.track = tag.get(Item::Track);
  t.disc = tag.get(Item::Disc);
  return t;
}

}  // namespace

std::optional<FileTags> read_file_tags_readonly(const std::filesystem::path& path) {
  try {
    tags::OpenedFile opened(path.native(), tags::OpenedFile::Properties::Read);
    if (!opened.ok()) return std::nullopt;
    FileTags out;
    if (opened.raw_aac()) {
      // A raw AAC stream has no MPEG frames: its length comes from the demuxer.
      auto d = aac_duration(path);
      // An unknown length alone does not reject the file: with an ID3v2 tag it is kept with
      // duration 0, and without one it yields nothing.
      if (!d && !opened.has_id3v2_tag()) return std::nullopt;
      out.duration = d.value_or(0);
    } else {
      out.duration = opened.length_seconds();
    }
    auto tag_list = tags::tags_in_order(opened);
    // Texts come from the first listed tag only, with no fallback to later tags for an absent
    // item.
    if (!tag_list.empty()) out.tag = texts_of(*tag_list.front());
    out.pictures = tags::all_pictures(opened, tag_list);
    return out;
  } catch (...) {
    // Anything thrown while reading discards the partly filled record.
    return std::nullopt;
  }
}

}  // namespace orvanta::scanner
