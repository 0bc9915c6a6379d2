/*
 * Answers page requests from brotli-compressed files built into the program. resolve_page_path
 * turns a request path into an AssetHit by trying keys through find_asset, which searches an index
 * built once; the hit's compressed view points at the embedded bytes, so they are not copied. A
 * caller that needs plain bytes passes the hit to plain_asset, which runs decompress_asset once
 * per path and keeps the result behind a mutex. MIME types come from the extension alone, not from
 * the content.
 */
#include "shell/asset_lookup.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "lib/app_error.hpp"
#include "shell/asset_store.hpp"

namespace orvanta::shell {

namespace {

constexpr std::string_view kEntryPage = "/index.html";

// Built on the first call, which C++ makes thread-safe for a local static, and only read
// afterwards, so lookups need no lock. The keys view the assets' own path strings, which must
// outlive the index.
const std::unordered_map<std::string_view, const EmbeddedAsset*>& asset_index() {
  static const auto index = [] {
    std::unordered_map<std::string_view, const EmbeddedAsset*> m;
    for (const EmbeddedAsset& a : embedded_assets()) m.emplace(a.path, &a);
    return m;
  }();
  return index;
}

// The slash check keeps a dot in a directory name from counting: "/v1.2/readme" gives "", while
// "/a/B.HTML" gives "html".
std::string lower_extension(std::string_view path) {
  size_t slash = path.rfind('/');
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return "";
  std::string ext(path.substr(dot + 1));
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

std::optional<AssetHit> find_asset(std::string_view key) {
  const auto& index = asset_index();
  auto it = index.find(key);
  if (it == index.end()) return std::nullopt;
  const EmbeddedAsset& a = *it->second;
  return AssetHit{a.path, std::string_view(reinterpret_cast<const char*>(a.compressed), a.compressed_size),
                  mime_for_path(a.path), a.plain_size};
}

std::optional<AssetHit> resolve_page_path(std::string_view path) {
  if (path.empty() || path == "/") return find_asset(kEntryPage);
  std::string p(path);
  if (auto hit = find_asset(p)) return hit;
  if (auto hit = find_asset(p + ".html")) return hit;
  if (auto hit = find_asset(p + "/index.html")) return hit;
  // For "/docs/" the line above tried "/docs//index.html", so the name is added here without a
  // second slash.
  if (p.back() == '/')
    if (auto hit = find_asset(p + "index.html")) return hit;
  // Unknown paths end here, so nullopt comes back only when the entry page itself is not embedded.
  return find_asset(kEntryPage);
}

std::string decompress_asset(const AssetHit& hit) {
  std::string out;
  out.reserve(hit.plain_size);
  BrotliDecoderState* st = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!st) throw AppError::shell("cannot decompress " + hit.path);
  const auto* in = reinterpret_cast<const uint8_t*>(hit.compressed.data());
  size_t avail_in = hit.compressed.size();
  BrotliDecoderResult r;
  // All input is offered at once and each pass drains up to 16384 bytes, so 40000 plain bytes take
  // at least three passes. A truncated stream leaves the loop asking for more input, which the
  // check below treats as a failure.
  do {
    uint8_t chunk[16384];
    uint8_t* next_out = chunk;
    size_t avail_out = sizeof chunk;
    r = BrotliDecoderDecompressStream(st, &avail_in, &in, &avail_out, &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(chunk), sizeof chunk - avail_out);
  } while (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  // Freed before the check, so the throw for a bad stream does not leak the decoder.
  BrotliDecoderDestroyInstance(st);
  if (r != BROTLI_DECODER_RESULT_SUCCESS) throw AppError::shell("cannot decompress " + hit.path);
  return out;
}

const std::string& plain_asset(const AssetHit& hit) {
  static std::mutex m;
  static std::unordered_map<std::string, std::unique_ptr<const std::string>> kept;
  // Held during decompression too: simultaneous first requests for one file do the work once, but
  // requests for other files wait meanwhile.
  std::lock_guard lk(m);
  auto& slot = kept[hit.path];
  // A filled slot is never replaced or erased, so the returned reference outlives the lock. If
  // decompression throws, the slot stays empty and the next call tries again.
  if (!slot) slot = std::make_unique<const std::string>(decompress_asset(hit));
  return *slot;
}

std::string mime_for_path(std::string_view path) {
  // Keys must be lower case and without the dot, because lower_extension's result is looked up as
  // it is.
  static const std::unordered_map<std::string, std::string> types = {
      {"html", "text/html"},       {"htm", "text/html"},         {"css", "text/css"},
      {"js", "text/javascript"},   {"mjs", "text/javascript"},   {"json", "application/json"},
      {"map", "application/json"}, {"wasm", "application/wasm"}, {"txt", "text/plain"},
      {"lrc", "text/plain"},       {"svg", "image/svg+xml"},     {"png", "image/png"},
      {"jpg", "image/jpeg"},       {"jpeg", "image/jpeg"},       {"gif", "image/gif"},
      {"webp", "image/webp"},      {"bmp", "image/bmp"},         {"ico", "image/x-icon"},
      {"avif", "image/avif"},      {"woff", "font/woff"},        {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},         {"otf", "font/otf"},          {"mp3", "audio/mpeg"},
      {"flac", "audio/flac"},      {"ogg", "audio/ogg"},         {"oga", "audio/ogg"},
      {"opus", "audio/ogg"},       {"m4a", "audio/mp4"},         {"m4b", "audio/mp4"},
      {"mp4", "audio/mp4"},        {"aac", "audio/aac"},         {"wav", "audio/wav"},
      {"aif", "audio/aiff"},       {"aiff", "audio/aiff"},       {"aifc", "audio/aiff"},
      {"wma", "audio/x-ms-wma"},   {"weba", "audio/webm"},       {"webm", "audio/webm"},
      {"alac", "audio/mp4"},       {"ape", "audio/x-ape"},       {"wv", "audio/x-wavpack"},
      {"mka", "audio/x-matroska"}, {"m3u", "audio/x-mpegurl"},   {"m3u8", "application/vnd.apple.mpegurl"},
      {"pdf", "application/pdf"},  {"xml", "application/xml"},
  };
  auto it = types.find(lower_extension(path));
  return it == types.end() ? "application/octet-stream" : it->second;
}

std::string served_file_mime(std::string_view path) {
  std::string mime = mime_for_path(path);
  if (mime.starts_with("audio/") || mime.starts_with("image/")) return mime;
  return "application/octet-stream";
}

}  // namespace orvanta::shell
