#pragma once
// One program per data folder: a lock on a file in the data folder, held for the
// life of the process (the system drops it when the process ends, however it ends).
#include <filesystem>
#include <optional>
#include <string>

#include "lib/unique_fd.hpp"

namespace orvanta {

class InstanceLock {
 public:
  // Takes the lock on <data folder>/instance.lock and writes this process's id in
  // it. When another process holds it: nullopt, and `holder` is that process's id
  // as the file tells it ("" when it cannot be read). Throws AppError(Io) when the
  // file cannot be opened.
  static std::optional<InstanceLock> take(const std::filesystem::path& data_folder, std::string& holder);

  InstanceLock(InstanceLock&&) noexcept = default;
  InstanceLock& operator=(InstanceLock&&) noexcept = default;

 private:
  explicit InstanceLock(UniqueFd fd) : fd_(std::move(fd)) {}
  UniqueFd fd_;
};

// "Orvanta is already running (process <pid>)".
std::string already_running_text(const std::string& holder);

}  // namespace orvanta
