#pragma once
// The error of every command body and of the functions the bodies call. Its text
// is what reaches the page.
#include <stdexcept>
#include <string>
#include <system_error>

namespace orvanta {

class AppError : public std::runtime_error {
 public:
  enum class Kind { Sql, Io, Shell, Msg };

  AppError(Kind kind, std::string text) : std::runtime_error(std::move(text)), kind_(kind) {}

  static AppError sql(std::string text) { return {Kind::Sql, std::move(text)}; }
  static AppError shell(std::string text) { return {Kind::Shell, std::move(text)}; }
  static AppError msg(std::string text) { return {Kind::Msg, std::move(text)}; }
  // The answer of a call refused, or ended before its work, because the program is quitting.
  static AppError quitting() { return msg("Orvanta is quitting"); }
  // The system's description of an error number followed by " (os error N)".
  static AppError io(int err);
  static AppError io(const std::error_code& ec);
  // An I/O error whose text is already written (no error number behind it).
  static AppError io_text(std::string text) { return {Kind::Io, std::move(text)}; }

  Kind kind() const { return kind_; }
  std::string text() const { return what(); }
  // Developer diagnostics only: Sql(...), Io(...), Shell(...), Msg("...").
  std::string diagnostic() const;

 private:
  Kind kind_;
};

// Text of an OS error number as the page sees it: "No such file or directory (os error 2)".
std::string os_error_text(int err);

}  // namespace orvanta
