#pragma once
// Saving a picture the page rendered (a mixtape's cover) as a PNG file.
#include <string>
#include <vector>

namespace orvanta::exports {

// Writes `data` as the whole file at `path` (an absolute path ending in ".png",
// any case), through a temporary file renamed into place. Refusals, in this
// order: "Choose where to save by the file's full path", "Only .png files can be
// saved here", "That isn't a PNG image"; the system's text when writing fails.
void save_png(const std::string& path, const std::vector<unsigned char>& data);

}  // namespace orvanta::exports
