// Argument vectors (the input cut at its zero bytes, which no real argument
// can hold) through the option reader and the command decision. A small
// reference of the splitting and matching rules, written here apart from the
// reader, says what the decision must be. A decision to analyse one file
// also has the error report of a failed open rendered, since any text can
// reach the report as a file name.
#include <cstdint>
#include <cstdio>   // fprintf
#include <cstdlib>  // abort
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analyser/cli.hpp"
#include "analyser/error.hpp"
#include "kit/edn.hpp"
#include "kit/failure.hpp"
#include "kit/options.hpp"
#include "kit/process.hpp"
#include "kit/utf8.hpp"

namespace {

// The exact text the decision must return for help, and for any argument count other than one when
// there are no errors.
const std::string usage =
    "Usage: sonavik [options] <file>\n"
    "\n"
    "Options:\n"
    "  -h, --help";
const std::string errors_heading = "The following errors occurred while parsing the command:\n";

// Brackets make empty arguments and spaces visible: {"-x", ""} shows as "[-x][]".
std::string shown(const std::vector<std::string>& args) {
  std::string out;
  for (const std::string& a : args)
    out += "[" + a + "]";
  return out;
}

[[noreturn]] void finding(const std::string& what, const std::vector<std::string>& args) {
  std::fprintf(stderr, "FINDING: %s\nargs: %s\n", what.c_str(), shown(args).c_str());
  std::abort();
}

bool is_whitespace(char c) {
  return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
}

// These are line feed, carriage return and U+0085, U+2028 and U+2029 in UTF-8; a "-" followed by
// one of them is read as a plain argument, not as short flags.
bool starts_with_line_terminator(std::string_view s) {
  for (std::string_view t : {"\n", "\r", "\xC2\x85", "\xE2\x80\xA8", "\xE2\x80\xA9"})
    if (s.starts_with(t)) return true;
  return false;
}

// Gives the form an unknown option takes in its error text. Quote, backslash, line feed, tab,
// carriage return, form feed and backspace get a backslash escape, and every other byte passes
// unchanged, so the flag -" shows as "-\"".
std::string quoted(std::string_view flag) {
  std::string out = "\"";
  for (const char c : flag) {
    const std::string_view plain = "\"\\\n\t\r\f\b";
    const std::string_view escaped = "\"\\ntrfb";
    if (const auto i = plain.find(c); i != std::string_view::npos) {
      out += '\\';
      out += escaped[i];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// What the reference says parsing must yield: help when any flag matched, one error per unknown
// flag in order, and the plain arguments in order.
struct Expected {
  bool help = false;
  std::vector<std::string> errors;
  std::vector<std::string> arguments;
};

// The rules, taken one argument at a time.
Expected reference(const std::vector<std::string>& args) {
  Expected e;
  // A long form matches only "--help" and a short form only "-h"; every other flag adds an error,
  // so repeats give repeated errors.
  const auto flag = [&](const std::string& f, bool long_form) {
    if (f == (long_form ? "--help" : "-h")) {
      e.help = true;
    } else {
      e.errors.push_back("Unknown option: " + quoted(f));
    }
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Every argument after "--" is plain, even one that starts with "-".
    if (a == "--") {
      e.arguments.insert(e.arguments.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                         args.end());
      break;
    }
    if (a.starts_with("--")) {
      // "--", one or more non-whitespace characters, then "=".
      std::size_t end = 2;
      while (end < a.size() && !is_whitespace(a[end]))
        ++end;
      // Searching from index 3 needs at least one name character before "=". Example: "--help=x"
      // has "=" at 6, before the end at 8, so it is cut to "--help" and sets help. "--=x" stays
      // whole and is unknown.
      const std::size_t eq = a.find('=', 3);
      flag(eq != std::string::npos && eq < end ? a.substr(0, a.find('=')) : a, true);
    } else if (a.size() >= 2 && a[0] == '-' && !starts_with_line_terminator(a.substr(1))) {
      // Each piece that kit::utf8::split yields for the text after "-" is checked as its own short
      // flag.
      for (std::string_view c : kit::utf8::split(std::string_view(a).substr(1)))
        flag("-" + std::string(c), false);
    } else {
      // A lone "-", an empty argument and a "-" followed by a line terminator all land here.
      e.arguments.push_back(a);
    }
  }
  return e;
}

// Empty input gives no arguments; otherwise k zero bytes give k+1 arguments, so "a\0\0b" gives
// ["a", "", "b"].
std::vector<std::string> arguments_of(std::span<const std::uint8_t> data) {
  std::vector<std::string> args;
  if (data.empty()) return args;
  std::string current;
  for (const std::uint8_t b : data) {
    if (b == 0) {
      args.push_back(std::move(current));
      current.clear();
    } else {
      current += static_cast<char>(b);
    }
  }
  args.push_back(std::move(current));
  return args;
}

std::size_t lines_in(std::string_view text) {
  std::size_t n = 1;
  for (const char c : text)
    n += c == '\n';
  return n;
}

// Strings and other tokens (keys, bare names, numbers, nil) on one line of
// EDN; between any two the writer puts a conditional newline.
std::size_t tokens_on(std::string_view line) {
  constexpr std::string_view punctuation = " ,{}[]()";
  std::size_t n = 0;
  // A string counts as one token, and an escaped quote inside it does not end it; any other run up
  // to a quote or punctuation is one token.
  for (std::size_t i = 0; i < line.size();) {
    if (line[i] == '"') {
      ++n;
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
      ++i;
    } else if (punctuation.find(line[i]) == std::string_view::npos) {
      ++n;
      while (i < line.size() && line[i] != '"' &&
             punctuation.find(line[i]) == std::string_view::npos)
        ++i;
    } else {
      ++i;
    }
  }
  return n;
}

// The text of the EDN string that starts at `at`, escapes undone.
std::string edn_string(std::string_view text, std::size_t at) {
  // The two strings pair by index, so "\n" in the report becomes a line feed; any other escape
  // yields a marker text in place of the name.
  constexpr std::string_view escaped = "ntr\"\\fb";
  constexpr std::string_view meant = "\n\t\r\"\\\f\b";
  std::string out;
  for (++at; at < text.size() && text[at] != '"'; ++at) {
    if (text[at] != '\\') {
      out += text[at];
      continue;
    }
    const auto i = escaped.find(text[++at]);
    if (i == std::string_view::npos) return "<unknown escape>";
    out += meant[i];
  }
  return out;
}

// Builds the failure that a missing file raises and renders its error report as EDN. It then holds
// that text to the report's rules: shape, UTF-8, no raw control character inside a string, no
// trailing space, no breakable line over 72 UTF-16 units, and the file name given back.
void check_report(const std::string& file, const std::vector<std::string>& args) {
  const auto failure = std::make_exception_ptr(kit::Failure(kit::kinds::file_not_found,
                                                            file + " (No such file or directory)",
                                                            kit::Place::here("sonavik.app")));
  const std::string report = kit::edn::pretty(sonavik::error::create_report(
      kit::Record{}.put("file", file), kit::Record{}, sonavik::error::describe(failure)));
  if (!report.starts_with("{:args") || !report.ends_with("}\n")) finding("report shape", args);
  if (kit::utf8::decode_lossy(report) != report) finding("report not UTF-8", args);
  bool in_string = false;
  for (std::size_t i = 0; i < report.size(); ++i) {
    const char c = report[i];
    if (in_string && std::string_view("\n\t\r\f\b").find(c) != std::string_view::npos) {
      finding("a text in the report holds a raw control character", args);
    }
    // A backslash skips the next character, so an escaped quote does not toggle in_string.
    if (in_string && c == '\\') ++i;
    if (c == '"') in_string = !in_string;
  }
  std::size_t from = 0;
  for (std::size_t nl; (nl = report.find('\n', from)) != std::string::npos; from = nl + 1) {
    const std::string_view line = std::string_view(report).substr(from, nl - from);
    if (line.ends_with(' ')) finding("a report line ends with a space", args);
    if (kit::utf8::utf16_length(line) > 72 && tokens_on(line) > 1) {
      finding("a breakable report line is longer than 72", args);
    }
  }
  // The first string after ":file" must decode to the name as a lossy UTF-8 decode gives it, since
  // an argument need not be valid UTF-8.
  const std::size_t key = report.find(":file");
  const std::size_t quote = report.find('"', key);
  if (key == std::string::npos || quote == std::string::npos ||
      edn_string(report, quote) != kit::utf8::decode_lossy(file)) {
    finding("the report does not give the file name back", args);
  }
}

// Compares the option reader with the reference field by field, then checks parse_args by case, in
// order: help wins over errors, errors over arguments, one argument gives the file decision, and
// anything else gives the usage text.
void check(const std::vector<std::string>& args) {
  const Expected e = reference(args);
  const kit::options::Result parsed = kit::options::parse(args, sonavik::cli::option_specs);
  if (parsed.summary != "  -h, --help") finding("summary " + parsed.summary, args);
  if (parsed.arguments != e.arguments) finding("remaining arguments differ", args);
  // The errors are there exactly when the reference has any.
  if (parsed.errors.has_value() == e.errors.empty()) finding("errors present iff any", args);
  if (parsed.errors && *parsed.errors != e.errors) finding("error texts differ", args);
  const bool help = kit::truthy(parsed.options.get("help"));
  if (help != e.help) finding("help flag differs", args);
  // Options hold nothing but help, and hold it only when given.
  if (parsed.options.size() != (help ? 1u : 0u)) finding("options hold more than help", args);

  const kit::Record d = sonavik::cli::parse_args(args);
  const kit::Value message = d.get("exit-message");
  const auto* text = message.as<std::string>();
  const auto keys = [&] {
    std::vector<std::string> k;
    for (const kit::Entry& entry : d.entries())
      k.emplace_back(entry.name.full());
    return k;
  }();
  if (e.help) {
    if (keys != std::vector<std::string>{"exit-message", "help?"} || !text || *text != usage ||
        d.get("help?") != kit::Value(true)) {
      finding("help does not win", args);
    }
  } else if (!e.errors.empty()) {
    std::string want = errors_heading;
    for (const std::string& err : e.errors)
      want += "\n" + err;
    if (keys != std::vector<std::string>{"exit-message"} || !text || *text != want) {
      finding("error message differs", args);
    }
    if (lines_in(*text) != 2 + e.errors.size()) finding("not one line per unknown token", args);
  } else if (e.arguments.size() == 1) {
    const kit::Record file = kit::Record{}.put("file", e.arguments.front());
    if (keys != std::vector<std::string>{"arguments", "options"} ||
        d.get("arguments") != kit::Value(file) || d.get("options") != kit::Value(kit::Record{})) {
      finding("one-file decision differs", args);
    }
    check_report(e.arguments.front(), args);
  } else if (keys != std::vector<std::string>{"exit-message"} || !text || *text != usage) {
    finding("usage expected", args);
  }
}

}  // namespace

// Any exception from the check is a finding; other inputs return 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> args = arguments_of({data, size});
  try {
    check(args);
  } catch (...) {
    finding("raised\n" + kit::process::describe_unhandled(std::current_exception()), args);
  }
  return 0;
}
