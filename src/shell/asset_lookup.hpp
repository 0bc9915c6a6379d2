#pragma once
// Lookup in the embedded page: the decompressed bytes of a path, with the
// fallbacks of the entry page (root, ".html", "/index.html", then index.html).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta::shell {

struct AssetHit {
  std::string path;             // the key that matched
  std::string_view compressed;  // the brotli bytes as stored
  std::string mime;             // by extension
  std::size_t plain_size = 0;   // length of the decompressed bytes
};

// Exact key lookup; nullopt when absent.
std::optional<AssetHit> find_asset(std::string_view key);
// The page-serving rule: "/" is the entry page; a path without an entry is tried
// with ".html", then "/index.html", and finally answered with the entry page.
std::optional<AssetHit> resolve_page_path(std::string_view path);
// The plain bytes of a stored asset.
std::string decompress_asset(const AssetHit& hit);
// The same, decompressed on first use and kept while the program runs (the
// page's files are small), so serving them costs no decompression.
const std::string& plain_asset(const AssetHit& hit);
// MIME type by file extension (html, css, js, svg, png, json, audio types, ...).
std::string mime_for_path(std::string_view path);
// The type a music-folder file is served with: audio and image types by
// extension, anything else as "application/octet-stream" (never active content).
std::string served_file_mime(std::string_view path);

}  // namespace orvanta::shell
