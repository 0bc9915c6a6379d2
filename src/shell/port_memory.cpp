/*
 * Keeps a port number as a line of decimal text. Reading is strict and gives nullopt for anything
 * doubtful, so callers need their own fallback.
 */
#include "shell/port_memory.hpp"

#include <fstream>
#include <iostream>
#include <string>

#include "lib/app_error.hpp"
#include "lib/file_write.hpp"

namespace orvanta::shell {

std::optional<uint16_t> read_remembered_port(const std::filesystem::path& file) {
  if (file.empty()) return std::nullopt;
  std::ifstream in(file);
  std::string text;
  // Takes the first word only. Five characters at most keep the sum below 100000, so it cannot
  // overflow; 70000 gets through here and is refused by the range check.
  if (!(in >> text) || text.empty() || text.size() > 5) return std::nullopt;
  unsigned long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<unsigned long>(c - '0');
  }
  if (v == 0 || v > 65535) return std::nullopt;
  return static_cast<uint16_t>(v);
}

void remember_port(const std::filesystem::path& file, uint16_t port) {
  if (file.empty()) return;
  // This error is not looked at; an AppError from the write is what gets reported.
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  try {
    write_file_replacing(file, std::to_string(port) + "\n");
  } catch (const AppError& e) {
    std::cerr << "shell: cannot write the port file " << file.string() << ": " << e.what() << "\n";
  }
}

}  // namespace orvanta::shell
