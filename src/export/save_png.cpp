/*
 * Writes a picture to disk after checking the path, the extension and the first bytes, in that
 * order, so a refused call leaves any file already there untouched.
 */
#include "export/save_png.hpp"

#include <filesystem>
#include <string_view>

#include "lib/app_error.hpp"
#include "lib/file_write.hpp"

namespace orvanta::exports {

namespace {

bool has_png_extension(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") return false;
  size_t dot = name.rfind('.');
  // ".png" alone is a hidden file without an extension and is refused.
  if (dot == std::string::npos || dot == 0) return false;
  std::string ext = name.substr(dot + 1);
  if (ext.size() != 3) return false;
  // Lowers ASCII letters only, whatever the locale, so "PNG" passes.
  for (char& ch : ext) ch = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
  return ext == "png";
}

}  // namespace

void save_png(const std::string& path, const std::vector<unsigned char>& data) {
  std::filesystem::path p(path);
  if (!p.is_absolute()) throw AppError::msg("Choose where to save by the file's full path");
  if (!has_png_extension(p)) throw AppError::msg("Only .png files can be saved here");
  static const unsigned char kSignature[] = {0x89, 0x50, 0x4E, 0x47};
  // The size is tested first because the comparison reads four bytes of data.
  if (data.size() < 4 || !std::equal(std::begin(kSignature), std::end(kSignature), data.begin()))
    throw AppError::msg("That isn't a PNG image");
  write_file_replacing(p, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

}  // namespace orvanta::exports
