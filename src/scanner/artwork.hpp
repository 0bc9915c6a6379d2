#pragma once
// Cover art: embedded pictures saved once under the hash of their bytes, and
// cover images found in a song's folder.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/file_reader.hpp"

namespace orvanta::scanner {

// The name hash of a cover picture: SipHash-1-3 with both keys 0 over the byte
// length (8 bytes, little-endian) followed by the bytes.
uint64_t picture_hash(const unsigned char* data, size_t n);

// "<16 lower-case hex digits>.<png|jpg|bmp|gif>"
std::string artwork_file_name(const unsigned char* data, size_t n, std::string_view mime);

// Saves the picture into the artwork folder unless a file of its name is there
// already (written to a temporary name, then renamed). Returns the cover's path
// text, or none when the picture is empty or cannot be written.
std::optional<std::string> save_embedded_cover(ArtworkContext& ctx, const unsigned char* data, size_t n,
                                               std::string_view mime);

// The folder's image files (jpg, jpeg, png, webp; hidden names left out).
std::vector<std::filesystem::path> list_folder_images(const std::filesystem::path& folder);

// The folder's cover image path text, remembered for the context's lifetime.
std::optional<std::string> folder_artwork(ArtworkContext& ctx, const std::filesystem::path& folder);

// The cover rule on a list of image paths: the first (by path) whose stem is a
// cover name, else the first whose stem begins with "albumart".
std::optional<std::filesystem::path> pick_folder_cover(std::vector<std::filesystem::path> images);

}  // namespace orvanta::scanner
