// The command layer: the option table, the command decision, the one
// analysis run and the end of the process with its status.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/options.hpp"
#include "kit/value.hpp"

namespace sonavik::cli {

inline constexpr std::array<kit::options::Spec, 1> option_specs{{{"-h", "--help", ""}}};

inline constexpr std::string_view failure_message =
    "Problems parsing, please provide error-report.edn file...";

// Keys of the command decision.
namespace keys {
inline constexpr std::string_view exit_message = "exit-message";
inline constexpr std::string_view is_help = "help?";
inline constexpr std::string_view arguments = "arguments";
inline constexpr std::string_view options = "options";
inline constexpr std::string_view file = "file";
}  // namespace keys

// The command decision: at most `exit-message`, `help?`, `arguments` and
// `options`. Never fails.
kit::Record parse_args(std::span<const std::string> args);
std::string usage_message(std::string_view summary);
std::string error_message(const std::vector<std::string>& errors);

// Status and message.
using ExitPair = std::pair<std::int64_t, std::string>;

// Analyses the file and prints the JSON; any failure on the way becomes the
// error report and status 2. A failure while reporting passes to the caller.
ExitPair process(const kit::Record& arguments, const kit::Record& options);
// The JSON text of `x` and a line feed on standard output.
void pprint(const kit::Value& x);
// The values separated by spaces and a line feed on standard error.
void println_err(const std::vector<std::string>& values);
// Prints the message (standard output for status 0, else standard error)
// and ends the process at once.
[[noreturn]] void exit(std::int64_t status, const std::string& message);
// Returns only after a successful analysis.
void main_(const std::vector<std::string>& args);
void main(const std::vector<std::string>& args);

}  // namespace sonavik::cli
