#pragma once
// Finding the audio files under the library folders.
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace orvanta::scanner {

// The audio files under one folder, recursively, in the order the file system
// lists them. The folder itself is followed when it is a symbolic link; links
// below it are not. Names beginning with "." are left out and not entered (the
// folder's own name too), except that the copies a killed tag save left behind
// (regular files named as save_copy_name makes them) are removed on the way.
// Callers hold scan_lock, so no save is under way. Unreadable entries are skipped.
// Audio files whose paths are too long for the system (fits_system_path) are
// left out, and added to `too_long` when it is given. Throws JobStopped when
// stop is requested before the walk is done.
std::vector<std::filesystem::path> collect_audio_files(const std::filesystem::path& folder,
                                                       std::vector<std::string>* too_long = nullptr,
                                                       std::stop_token stop = {});

// The audio files under every folder of the list that is a directory, in list
// order, as the bytes of their paths; too long ones and a stop as above.
std::vector<std::string> discover_audio_files(const std::vector<std::string>& folders,
                                              std::vector<std::string>* too_long = nullptr, std::stop_token stop = {});

// True when the path (symbolic links followed) is a directory.
bool is_directory_followed(const std::filesystem::path& path);

}  // namespace orvanta::scanner
