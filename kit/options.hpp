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

// Options are recognised anywhere among the arguments until a lone "--";
// "--flag=value" ignores the value, and "-abc" is the three flags -a -b -c,
// cut per UTF-8 character.
Result parse(std::span<const std::string> args, std::span<const Spec> specs);

// The summary of the table alone.
std::string summary(std::span<const Spec> specs);

// One option token in the order met; `long_form` tells which flag column
// it is matched against.
struct Token {
  bool long_form;
  std::string flag;
};

// The splitting step on its own.
struct Split {
  std::vector<Token> tokens;
  std::vector<std::string> arguments;
};
Split split(std::span<const std::string> args);

// The flag as an error text shows it: double-quoted, with the seven escapes
// \" \\ \n \t \r \f \b.
std::string quote(std::string_view flag);

}  // namespace kit::options
