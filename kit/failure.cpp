/*
 * Builds the places and failures raised across the program, and raises assertion failures.
 */
#include "kit/failure.hpp"

#include <utility>

namespace kit {

Place Place::here(std::string_view unit, const char* file, const char* operation, int line) {
  std::string_view path(file);
  // Only the part after the last slash is kept: "src/kit/io.cpp" becomes "io.cpp", and a path
  // without a slash stays whole.
  if (auto slash = path.find_last_of('/'); slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  }
  return Place{unit, operation, path, line};
}

Failure::Failure(std::string_view kind, std::optional<std::string> message, const Place& where,
                 std::exception_ptr cause)
    : kind_(kind),
      message_(std::move(message)),
      where_(where),
      // NOLINTNEXTLINE(bugprone-throw-keyword-missing): stores a pointer to the cause
      cause_(std::move(cause)) {}

const char* Failure::what() const noexcept {
  // A failure without a message reports its kind name instead, such as "io-error".
  return message_ ? message_->c_str() : kind_.c_str();
}

void assertion_failed(std::string_view message, std::string_view condition, const Place& where) {
  std::string text = "Assert failed: ";
  text.append(message).append("\n").append(condition);
  throw Failure(kinds::assertion, std::move(text), where);
}

}  // namespace kit
