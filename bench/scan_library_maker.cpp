/*
 * Builds the scan benchmark's folder tree by copying a few fixture files and rewriting their tags.
 * One song index drives it all: dividing by 10 gives the album, dividing that by 10 gives the
 * artist, and the album selects the source file. make_scan_library finds the fixtures, takes the
 * paths from scan_library_files, creates the folders, then copies and retags in parallel. The path
 * list and the copy loop must pick the source by the same formula, or a file would get another
 * format's extension.
 */
#include "scan_library_maker.hpp"

#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/tag.h>
#include <taglib/xiphcomment.h>
#include <tbb/parallel_for.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace orvanta::bench {

namespace {

const char* const kSources[] = {"tone.mp3", "tone.m4a", "untagged.flac", "tone.ogg"};

// The padding keeps the pictures equal in size, while the number in the text keeps them distinct
// even for albums 1 and 252, whose padding byte is the same.
TagLib::ByteVector album_picture(size_t album) {
  // A small distinct "JPEG" per album: the bytes are never decoded.
  std::string bytes = "\xFF\xD8\xFF\xE0 album picture " + std::to_string(album);
  bytes.resize(2048, static_cast<char>(album % 251));
  return TagLib::ByteVector(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// Song 1234 is in album 123, so it gets artist 12, year 1993 (1970 + 23) and track 5.
void retag(const fs::path& p, size_t i, size_t album) {
  const std::string ext = p.extension().string();
  std::string title = "Song " + std::to_string(i);
  std::string artist = "Artist " + std::to_string(album / 10);
  std::string albumname = "Album " + std::to_string(album);
  auto fill = [&](TagLib::Tag* t) {
    t->setTitle(TagLib::String(title, TagLib::String::UTF8));
    t->setArtist(TagLib::String(artist, TagLib::String::UTF8));
    t->setAlbum(TagLib::String(albumname, TagLib::String::UTF8));
    t->setGenre("Bench");
    t->setYear(static_cast<unsigned>(1970 + album % 50));
    t->setTrack(static_cast<unsigned>(i % 10 + 1));
  };
  if (ext == ".mp3") {
    TagLib::MPEG::File f(p.c_str());
    fill(f.ID3v2Tag(true));
    auto* pic = new TagLib::ID3v2::AttachedPictureFrame;
    pic->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    pic->setMimeType("image/jpeg");
    pic->setPicture(album_picture(album));
    // The tag takes ownership of the frame, so it must not be deleted here.
    f.ID3v2Tag(true)->addFrame(pic);
    f.save();
  } else if (ext == ".flac") {
    TagLib::FLAC::File f(p.c_str());
    fill(f.xiphComment(true));
    auto* pic = new TagLib::FLAC::Picture;
    pic->setType(TagLib::FLAC::Picture::FrontCover);
    pic->setMimeType("image/jpeg");
    pic->setData(album_picture(album));
    f.addPicture(pic);
    f.save();
  } else {
    TagLib::FileRef f(p.c_str());
    fill(f.tag());
    f.save();
  }
}

}  // namespace

fs::path find_audio_fixtures() {
  std::vector<fs::path> starts;
  if (const char* env = std::getenv("ORVANTA_SOURCE_DIR")) starts.emplace_back(env);
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) starts.push_back(exe.parent_path());
  starts.push_back(fs::current_path(ec));
  for (fs::path dir : starts) {
    for (; !dir.empty(); dir = dir.parent_path()) {
      fs::path f = dir / "tests/fixtures/audio";
      if (fs::exists(f / "tone.mp3", ec)) return f;
      // The root is its own parent, so without this break an absolute start would loop forever; a
      // relative one ends at the empty path.
      if (dir == dir.root_path()) break;
    }
  }
  return {};
}

std::vector<fs::path> scan_library_files(const fs::path& root, size_t count) {
  std::vector<fs::path> files(count);
  for (size_t i = 0; i < count; ++i) {
    size_t album = i / 10;
    const char* src = kSources[album % std::size(kSources)];
    fs::path dir = root / ("Artist " + std::to_string(album / 10)) / ("Album " + std::to_string(album));
    files[i] = dir / (std::to_string(i % 10 + 1) + " Track" + fs::path(src).extension().string());
  }
  return files;
}

std::vector<fs::path> make_scan_library(const fs::path& root, size_t count) {
  const fs::path fixtures = find_audio_fixtures();
  if (fixtures.empty()) throw std::runtime_error("tests/fixtures/audio not found; set ORVANTA_SOURCE_DIR");
  std::vector<fs::path> files = scan_library_files(root, count);
  // Song a * 10 is the first of its album, so a count of 25 creates three folders. They must exist
  // before the parallel copies start.
  for (size_t a = 0; a * 10 < count; ++a) fs::create_directories(files[a * 10].parent_path());
  tbb::parallel_for(size_t(0), count, [&](size_t i) {
    const char* src = kSources[(i / 10) % std::size(kSources)];
    // Overwriting starts a repeated run from the fixture again, so retag does not add a second
    // picture to an earlier result.
    fs::copy_file(fixtures / src, files[i], fs::copy_options::overwrite_existing);
    retag(files[i], i, i / 10);
  });
  return files;
}

}  // namespace orvanta::bench
