/*
 * Finds the artwork for songs and returns it as a path text. Embedded pictures are saved under a
 * name made from their content, so equal pictures of the same type share one file. Folder pictures
 * are used where they lie, and the choice for each folder is remembered in the ArtworkContext. Its
 * mutex guards both that memory and the list of covers being written, and is not held during file
 * work.
 */
#include "scanner/artwork.hpp"

#include <algorithm>
#include <cstdio>

#include "lib/app_error.hpp"
#include "lib/file_write.hpp"
#include "lib/siphash.hpp"
#include "lib/text.hpp"
#include "scanner/name_rules.hpp"
#include "scanner/path_rules.hpp"

namespace fs = std::filesystem;

namespace orvanta::scanner {

uint64_t picture_hash(const unsigned char* data, size_t n) {
  SipHasher h(0, 0, 1, 3);
  h.write_u64_le(static_cast<uint64_t>(n));
  h.write(data, n);
  return h.finish();
}

std::string artwork_file_name(const unsigned char* data, size_t n, std::string_view mime) {
  char hex[17];
  // Zero-padded to 16 digits so names have a fixed length; the 17th byte is the terminator.
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(picture_hash(data, n)));
  std::string name(hex);
  name += '.';
  name += artwork_extension(mime);
  return name;
}

namespace {

// Holds one cover name for the checking and writing of its file: the readers of
// one album's songs meet the same picture at the same time, and each would
// otherwise find the file missing and write it again.
class CoverInHand {
 public:
  CoverInHand(ArtworkContext& ctx, std::string_view name) : ctx_(ctx), name_(name) {
    std::unique_lock lk(ctx_.m);
    // A wake-up may concern another cover, so the list is searched again each time.
    ctx_.cover_done.wait(lk, [this] {
      return std::find(ctx_.covers_in_hand.begin(), ctx_.covers_in_hand.end(), name_) == ctx_.covers_in_hand.end();
    });
    ctx_.covers_in_hand.push_back(name_);
  }
  ~CoverInHand() {
    {
      std::lock_guard lk(ctx_.m);
      auto& held = ctx_.covers_in_hand;
      held.erase(std::find(held.begin(), held.end(), name_));
    }
    // All waiters are woken, since the one waiting for this name cannot be singled out.
    ctx_.cover_done.notify_all();
  }
  CoverInHand(const CoverInHand&) = delete;
  CoverInHand& operator=(const CoverInHand&) = delete;

 private:
  ArtworkContext& ctx_;
  // Only a view: the named string must outlive this object, as it does in save_embedded_cover,
  // where it is declared first.
  std::string_view name_;
};

}  // namespace

std::optional<std::string> save_embedded_cover(ArtworkContext& ctx, const unsigned char* data, size_t n,
                                               std::string_view mime) {
  if (n == 0) return std::nullopt;
  const std::string name = artwork_file_name(data, n, mime);
  fs::path target = ctx.artwork_dir / name;
  CoverInHand in_hand(ctx, name);
  std::error_code ec;
  (void)fs::status(target, ec);
  // A missing file sets ec too. An existing one is taken to hold the same picture, because its
  // name comes from the content, and is left alone.
  if (ec) {
    // Written under a temporary name and renamed, so a reader never sees half a picture.
    try {
      write_file_replacing(target, std::string_view(reinterpret_cast<const char*>(data), n));
    } catch (const AppError&) {
      return std::nullopt;
    }
  }
  return path_text(target);
}

std::vector<fs::path> list_folder_images(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) return out;
  for (; it != end; it.increment(ec)) {
    // An error midway ends the listing but keeps the images found so far.
    if (ec) break;
    const std::string name = it->path().filename().native();
    if (!text::is_valid_utf8(name) || is_hidden_name(name)) continue;
    std::string_view ext = name_extension(name);
    if (!text::is_valid_utf8(ext)) continue;
    std::string lower = ascii_lower(ext);
    if (lower == "jpg" || lower == "jpeg" || lower == "png" || lower == "webp") out.push_back(it->path());
  }
  return out;
}

std::optional<fs::path> pick_folder_cover(std::vector<fs::path> images) {
  // Directory order is arbitrary; sorting makes the choice repeatable.
  std::sort(images.begin(), images.end());
  for (const auto& p : images) {
    if (is_cover_stem(ascii_lower(name_stem(p.filename().native())))) return p;
  }
  // A second pass, so a cover name wins over an albumart prefix wherever it sorts.
  for (const auto& p : images) {
    if (is_albumart_prefixed(ascii_lower(name_stem(p.filename().native())))) return p;
  }
  return std::nullopt;
}

std::optional<std::string> folder_artwork(ArtworkContext& ctx, const fs::path& folder) {
  // Normalising lets "a/./b" and "a/b" share one entry.
  const std::string key = folder.lexically_normal().native();
  {
    std::lock_guard lk(ctx.m);
    auto it = ctx.folder_covers.find(key);
    // The remembered answer may be "no cover", which also saves reading the folder again.
    if (it != ctx.folder_covers.end()) return it->second;
  }
  std::optional<std::string> answer;
  // The folder is read without the lock, so two threads may both do it; the later one overwrites
  // the entry.
  if (auto cover = pick_folder_cover(list_folder_images(folder))) answer = path_text(*cover);
  std::lock_guard lk(ctx.m);
  ctx.folder_covers[key] = answer;
  return answer;
}

}  // namespace orvanta::scanner
