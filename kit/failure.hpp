// Failures: exceptions that carry a kind, an optional message, an optional
// cause and the place where they were raised.
#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace kit {

// Where a failure was raised. The compiler builtins work as defaulted
// arguments on both g++ 12 and clang 14; std::source_location does not work
// on the latter with libstdc++. Every text is a constant of the program (the
// unit's name, the builtins' strings), so a place costs nothing to build.
struct Place {
  std::string_view unit;       // e.g. "sonavik.mpeg", named by the raising unit
  std::string_view operation;  // the function's own name
  std::string_view file;       // the source file's name, without its folders
  long line = 0;

  static Place here(std::string_view unit, const char* file = __builtin_FILE(),
                    const char* operation = __builtin_FUNCTION(), int line = __builtin_LINE());
};

// Kind names, written as bare names in the error report.
namespace kinds {
inline constexpr std::string_view assertion = "assertion-error";
inline constexpr std::string_view missing_value = "missing-value";
inline constexpr std::string_view out_of_range = "out-of-range";
inline constexpr std::string_view file_not_found = "file-not-found";
inline constexpr std::string_view io = "io-error";
}  // namespace kinds

class Failure : public std::exception {
 public:
  Failure(std::string_view kind, std::optional<std::string> message, const Place& where,
          std::exception_ptr cause = nullptr);

  const std::string& kind() const noexcept { return kind_; }
  const std::optional<std::string>& message() const noexcept { return message_; }
  const Place& where() const noexcept { return where_; }
  std::exception_ptr cause() const noexcept { return cause_; }
  const char* what() const noexcept override;

 private:
  std::string kind_;
  std::optional<std::string> message_;
  Place where_;
  std::exception_ptr cause_;
};

// Raises an assertion failure whose message reads
// "Assert failed: <message>\n<condition>".
[[noreturn]] void assertion_failed(std::string_view message, std::string_view condition,
                                   const Place& where);
// The same unless `holds`, raised from the caller's place in `unit`. Only a
// failed check builds anything, so a message that needs building belongs in
// an explicit test before assertion_failed instead.
inline void check(bool holds, std::string_view message, std::string_view condition,
                  std::string_view unit, const char* file = __builtin_FILE(),
                  const char* operation = __builtin_FUNCTION(), int line = __builtin_LINE()) {
  if (!holds) assertion_failed(message, condition, Place::here(unit, file, operation, line));
}

}  // namespace kit
