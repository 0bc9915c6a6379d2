/*
 * Builds a song record in layers: fallbacks from the file name and its folders first, then the tag
 * texts over them, then a cover. The cover is the embedded picture, else one from the file's
 * folder, else one from the album folder. The ArtworkContext carries what the reads share about
 * covers.
 */
#include "scanner/file_reader.hpp"

#include <sys/stat.h>

#include "lib/text.hpp"
#include "scanner/artwork.hpp"
#include "scanner/name_rules.hpp"
#include "scanner/path_rules.hpp"
#include "scanner/tag_source.hpp"

namespace fs = std::filesystem;

namespace orvanta::scanner {

std::optional<std::pair<int64_t, int64_t>> file_size_mtime(const fs::path& path) {
  return file_size_mtime(path.c_str());
}

std::optional<std::pair<int64_t, int64_t>> file_size_mtime(const char* path) {
  struct stat st {};
  if (::stat(path, &st) != 0) return std::nullopt;
  if (st.st_mtim.tv_sec < 0) return std::nullopt;
  return std::make_pair(static_cast<int64_t>(st.st_size), static_cast<int64_t>(st.st_mtim.tv_sec));
}

namespace {

struct Folders {
  fs::path file_folder;
  fs::path album_folder;
  std::string fallback_album;
};

Folders folders_of(const fs::path& path, const fs::path& library_folder) {
  Folders f;
  f.file_folder = path.has_parent_path() && path.parent_path() != path ? path.parent_path() : library_folder;
  f.album_folder = f.file_folder;
  // In /m/Album/CD1/a.flac, when CD1 counts as a disc folder, the album folder is /m/Album, so the
  // discs of one album share it.
  if (is_disc_folder_name(f.file_folder.filename().native())) {
    fs::path up = f.file_folder.parent_path();
    // The parent of a root folder is the root itself, so the step up must lead somewhere else.
    if (!up.empty() && up != f.file_folder) f.album_folder = up;
  }
  const std::string name = f.album_folder.filename().native();
  // Songs lying directly in the library folder do not take its name as their album.
  if (same_folder(f.album_folder.native(), library_folder.native()) || name.empty() || !text::is_valid_utf8(name)) {
    f.fallback_album = "Unknown Album";
  } else {
    f.fallback_album = name;
  }
  return f;
}

// Title, artist and album keep their fallback when the tag has no usable text; the other texts
// have none and become empty.
void apply_tag(library::ScannedSong& song, const TagTexts& t) {
  if (auto v = clean_tag_text(t.title)) song.title = *v;
  if (auto v = clean_tag_text(t.artist)) song.artist = *v;
  if (auto v = clean_tag_text(t.album)) song.album = *v;
  song.album_artist = clean_tag_text(t.album_artist);
  song.composer = clean_tag_text(t.composer);
  song.genre = clean_tag_text(t.genre);
  // The year text counts only when there is no date text; a date that does not parse is not tried
  // again as a year.
  const std::optional<std::string>& date = t.date ? t.date : t.year;
  if (date) song.year = parse_year_text(*date);
  if (t.track) {
    // Without a number here, the track found in the file name stays.
    if (auto n = parse_number_text(*t.track)) song.track_number = n;
  }
  if (t.disc) song.disc_number = parse_number_text(*t.disc);
}

std::optional<std::string> embedded_cover(ArtworkContext& ctx, const std::vector<tags::Picture>& pictures) {
  const tags::Picture* pick = tags::cover_of(pictures);
  if (!pick || pick->data.empty()) return std::nullopt;
  return save_embedded_cover(ctx, pick->data.data(), pick->data.size(), pick->mime);
}

}  // namespace

library::ScannedSong read_audio_file(const fs::path& path, const fs::path& library_folder, ArtworkContext& ctx) {
  library::ScannedSong song;
  // Taken before the tags are read, so a write that lands in between leaves the earlier stamp on
  // the record.
  if (auto stamp = file_size_mtime(path)) {
    song.file_size = stamp->first;
    song.file_mtime = stamp->second;
  }

  const std::string name = path.filename().native();
  std::string_view stem = name_stem(name);
  if (name.empty() || !text::is_valid_utf8(stem)) stem = "Untitled";
  StemFallback fb = title_from_stem(stem);

  Folders folders = folders_of(path, library_folder);
  song.title = fb.title;
  song.artist = "Unknown Artist";
  song.album = folders.fallback_album;
  song.album_folder = path_text(folders.album_folder);
  song.track_number = fb.track;

  if (auto tags = read_file_tags_readonly(path)) {
    song.duration = tags->duration;
    if (tags->tag) apply_tag(song, *tags->tag);
    song.artwork_path = embedded_cover(ctx, tags->pictures);
  }
  if (!song.artwork_path) song.artwork_path = folder_artwork(ctx, folders.file_folder);
  if (!song.artwork_path) song.artwork_path = folder_artwork(ctx, folders.album_folder);
  return song;
}

}  // namespace orvanta::scanner
