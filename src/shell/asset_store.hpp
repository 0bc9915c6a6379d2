#pragma once
// The page's files, compressed with brotli and compiled into the program.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvanta::shell {

struct EmbeddedAsset {
  const char* path;                 // with a leading slash, e.g. "/index.html"
  const unsigned char* compressed;  // brotli stream
  std::size_t compressed_size;
  std::size_t plain_size;
};

// Defined by the generated source (tools/embed_assets.cpp).
std::span<const EmbeddedAsset> embedded_assets();

}  // namespace orvanta::shell
