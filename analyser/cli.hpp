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

// The command decision: at most `exit-message`, `help?`, `arguments` and
// `options`.
kit::Record parse_args(std::span<const std::string> args);
std::string usage_message(std::string_view summary);
std::string error_message(const std::vector<std::string>& errors);

// Status and message.
using ExitPair = std::pair<std::int64_t, std::string>;

ExitPair process(const kit::Record& arguments, const kit::Record& options);
void pprint(const kit::Value& x);
void println_err(const std::vector<std::string>& values);
[[noreturn]] void exit(std::int64_t status, const std::string& message);
void main_(const std::vector<std::string>& args);
void main(const std::vector<std::string>& args);

}  // namespace sonavik::cli
