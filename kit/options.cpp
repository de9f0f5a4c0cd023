/*
 * Splits command-line arguments into flag tokens and plain arguments, matches the tokens against
 * specs and formats a two-column help summary. In split, "--" ends flag handling. "--name" or
 * "--name=value" gives one long token cut at the first "=". "-abc" gives one short token per UTF-8
 * character, and anything else is an argument. parse sets each matched spec's id to true in the
 * options and reports every unmatched token as an error. It also returns the summary.
 */
#include "kit/options.hpp"

#include <algorithm>
#include <cstddef>

#include "kit/utf8.hpp"

namespace kit::options {

namespace {

bool is_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_line_terminator(char32_t c) {
  return c == U'\n' || c == U'\r' || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// "--", at least one non-whitespace character, then "=" somewhere before the
// first whitespace; the characters before that "=" may themselves be "=".
bool is_long_with_value(std::string_view arg) {
  // Called only with arguments that start with "--". Examples: "--out=a" has a value, "--=a" does
  // not because position 0 is skipped, and "--a b=c" does not because the scan stops at the space.
  const std::string_view rest = arg.substr(2);
  for (std::size_t i = 0; i < rest.size() && !is_whitespace(rest[i]); ++i) {
    if (i > 0 && rest[i] == '=') return true;
  }
  return false;
}

bool is_short_cluster(std::string_view arg) {
  if (arg.size() < 2 || arg[0] != '-') return false;
  // A lone "-" is an argument. Otherwise the first code point after the dash is decoded from at
  // most four bytes, the longest UTF-8 sequence. A dash followed by a line terminator counts as an
  // argument.
  return !is_line_terminator(utf8::code_points(arg.substr(1, 4)).front());
}

std::string column(std::string_view text, std::size_t width) {
  std::string out = "  ";
  out.append(text);
  // The width must be at least text.size(); summary passes the column's maximum, so the padding
  // count never wraps.
  out.append(width - text.size(), ' ');
  return out;
}

std::string flags_text(const Spec& spec) {
  if (spec.short_flag.empty()) return std::string(spec.long_flag);
  if (spec.long_flag.empty()) return std::string(spec.short_flag);
  return std::string(spec.short_flag) + ", " + std::string(spec.long_flag);
}

std::string trim_right(std::string line) {
  while (!line.empty() && is_whitespace(line.back()))
    line.pop_back();
  return line;
}

const Spec* match(const Token& token, std::span<const Spec> specs) {
  auto it = std::find_if(specs.begin(), specs.end(), [&](const Spec& s) {
    // Long tokens are compared with long_flag and short ones with short_flag, and the first match
    // wins. Every token begins with a dash, so an empty flag in a spec never matches.
    return (token.long_form ? s.long_flag : s.short_flag) == token.flag;
  });
  return it == specs.end() ? nullptr : &*it;
}

}  // namespace

Split split(std::span<const std::string> args) {
  Split out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--") {
      // Everything after "--" becomes an argument unchanged, even text that looks like a flag.
      out.arguments.insert(out.arguments.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                           args.end());
      break;
    }
    if (arg.starts_with("--")) {
      // "--out=a.txt" yields the token "--out"; the text after "=" is not kept.
      const std::string_view flag = is_long_with_value(arg) ? arg.substr(0, arg.find('=')) : arg;
      out.tokens.push_back({true, std::string(flag)});
    } else if (is_short_cluster(arg)) {
      for (std::string_view c : utf8::split(arg.substr(1))) {
        std::string flag = "-";
        out.tokens.push_back({false, flag.append(c)});
      }
    } else {
      out.arguments.emplace_back(arg);
    }
  }
  return out;
}

// Escapes byte by byte; non-ASCII bytes are copied as they are.
std::string quote(std::string_view flag) {
  std::string out = "\"";
  for (char c : flag) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\b':
        out += "\\b";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

std::string summary(std::span<const Spec> specs) {
  // A first pass finds the widest flags text and description so that every row pads to the same
  // columns; with "-v, --verbose" as the widest, the flags column is 2 + 13 characters wide.
  std::size_t flags_width = 0;
  std::size_t description_width = 0;
  for (const Spec& s : specs) {
    flags_width = std::max(flags_width, flags_text(s).size());
    description_width = std::max(description_width, s.description.size());
  }
  std::string out;
  for (const Spec& s : specs) {
    if (!out.empty()) out += '\n';
    // trim_right removes the padding of the last column, so no row ends in spaces. Rows are joined
    // by line feeds with none after the last.
    out +=
        trim_right(column(flags_text(s), flags_width) + column(s.description, description_width));
  }
  return out;
}

Result parse(std::span<const std::string> args, std::span<const Spec> specs) {
  Split parts = split(args);
  Result result;
  std::vector<std::string> errors;
  for (const Token& token : parts.tokens) {
    if (const Spec* spec = match(token, specs)) {
      result.options = result.options.put(Name(spec->id()), true);
    } else {
      // An unknown token does not stop parsing, so all of them are reported together.
      errors.push_back("Unknown option: " + quote(token.flag));
    }
  }
  result.arguments = std::move(parts.arguments);
  // errors is assigned only when at least one token went unmatched.
  if (!errors.empty()) result.errors = std::move(errors);
  result.summary = summary(specs);
  return result;
}

}  // namespace kit::options
