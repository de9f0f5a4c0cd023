// A command-line option reader for flags without values: splits the
// arguments into option tokens and remaining arguments, matches the tokens
// against a table, and reports unknown ones.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/value.hpp"

namespace kit::options {

struct Spec {
  std::string_view short_flag;   // "-h"
  std::string_view long_flag;    // "--help"
  std::string_view description;  // may be empty
  // The option id: the long flag without its leading two hyphens.
  std::string_view id() const { return long_flag.substr(2); }
};

struct Result {
  Record options;                                  // id -> true for each flag given
  std::vector<std::string> arguments;              // the rest, in order
  std::optional<std::vector<std::string>> errors;  // none when nothing went wrong
  std::string summary;                             // one line per option
};

Result parse(std::span<const std::string> args, std::span<const Spec> specs);

// The summary of the table alone.
std::string summary(std::span<const Spec> specs);

}  // namespace kit::options
