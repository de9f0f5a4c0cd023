/*
 * Tests for kit::options. split turns an argument list into flag tokens and plain arguments, and
 * parse matches those tokens against a table of Specs to fill a Record and collect error messages.
 * quote formats names for those messages, and summary lays out the help text. The help_only table
 * is shared by the parse and summary tests, and flags_of turns a split's tokens into one string so
 * whole splits compare in a single check.
 */
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "kit/options.hpp"

namespace {

// A single spec with short form "-h", long form "--help" and an empty description. The empty
// description is why its summary line ends right after the flags.
constexpr std::array<kit::options::Spec, 1> help_only{{{"-h", "--help", ""}}};

// Writes each token as "L" or "S" (from long_form), then the flag, then a space. A split with no
// tokens gives "".
std::string flags_of(const kit::options::Split& s) {
  std::string text;
  for (const auto& t : s.tokens)
    text += (t.long_form ? "L" : "S") + t.flag + " ";
  return text;
}

}  // namespace

TEST(options, arguments_split_into_tokens_and_remaining_arguments) {
  struct Case {
    std::vector<std::string> args;
    std::string tokens;  // L/S for long/short, then the flag, space-ended
    std::vector<std::string> arguments;
  };
  // Per the table, "-" and "" stay arguments, a short cluster gives one token per character and a
  // repeated letter repeats its token. Only the first "--" is consumed and everything after it
  // stays an argument. A trailing "--" vanishes. Text after "=" in a long flag is dropped, and the
  // "--=x" and "--==x" rows pin down the cut at "=" for an empty name.
  const std::vector<Case> cases{
      {{}, "", {}},
      {{"a.mp3"}, "", {"a.mp3"}},
      {{"-", ""}, "", {"-", ""}},
      {{"-hx"}, "S-h S-x ", {}},
      {{"-hh"}, "S-h S-h ", {}},
      {{"a", "-h", "b"}, "S-h ", {"a", "b"}},
      {{"--", "-h", "--", "--x"}, "", {"-h", "--", "--x"}},
      {{"x", "--"}, "", {"x"}},
      {{"--help=a=b"}, "L--help ", {}},
      {{"--help="}, "L--help ", {}},
      {{"--=x"}, "L--=x ", {}},
      {{"--==x"}, "L-- ", {}},
      {{"--a b=c"}, "L--a b=c ", {}},
      {{"--no-help", "---x"}, "L--no-help L---x ", {}},
      {{"--help", "a.mp3"}, "L--help ", {"a.mp3"}},
      {{"-\n", "-\r", "-\xc2\x85", "-\xe2\x80\xa8", "-\xe2\x80\xa9"},
       "",
       {"-\n", "-\r", "-\xc2\x85", "-\xe2\x80\xa8", "-\xe2\x80\xa9"}},
      {{"-a\n"}, "S-a S-\n ", {}},
      {{"-\xc3\xa9x"}, "S-\xc3\xa9 S-x ", {}},
      {{"-\xf0\x9f\x8e\xb5"}, "S-\xf0\x9f\x8e\xb5 ", {}},
      {{"-\xff"
        "a"},
       "S-\xff S-a ",
       {}},
  };
  // SCOPED_TRACE labels each failure with the expected token string. Arguments must match in
  // order.
  for (const auto& c : cases) {
    const kit::options::Split s = kit::options::split(c.args);
    SCOPED_TRACE(c.tokens);
    EXPECT_EQ(flags_of(s), c.tokens);
    EXPECT_EQ(s.arguments, c.arguments);
  }
}

// Matching is exact and case-sensitive, with no abbreviations and no "--no-" negation. A known
// flag given several times still sets "help" once. Each unknown occurrence adds its own error in
// argument order, named without any "=" part.
TEST(options, tokens_match_flags_exactly_and_unknown_ones_become_errors_in_order) {
  struct Case {
    std::vector<std::string> args;
    bool help;
    // std::nullopt means parse reports no errors at all, which compares unequal to an empty
    // vector.
    std::optional<std::vector<std::string>> errors;
  };
  const std::vector<Case> cases{
      {{"a"}, false, std::nullopt},
      {{"-h", "--help", "--help=x", "-hh"}, true, std::nullopt},
      {{"-hx"}, true, {{"Unknown option: \"-x\""}}},
      {{"-xx"}, false, {{"Unknown option: \"-x\"", "Unknown option: \"-x\""}}},
      {{"--foo=bar"}, false, {{"Unknown option: \"--foo\""}}},
      {{"--he", "-H", "--no-help", "---help", "--HELP"},
       false,
       {{"Unknown option: \"--he\"", "Unknown option: \"-H\"", "Unknown option: \"--no-help\"",
         "Unknown option: \"---help\"", "Unknown option: \"--HELP\""}}},
  };
  for (const auto& c : cases) {
    const kit::options::Result r = kit::options::parse(c.args, help_only);
    // Every case has at least one argument, so front() is valid here.
    SCOPED_TRACE(c.args.front());
    // A known flag maps its long name without dashes to true. With none, the record is empty
    // rather than holding false.
    EXPECT_EQ(r.options, c.help ? kit::Record{}.put("help", true) : kit::Record{});
    EXPECT_EQ(r.errors, c.errors);
  }
}

// Exactly the quote, backslash, newline, tab, carriage return, form feed and backspace get
// escapes. Other control bytes and non-ASCII bytes pass through raw inside the quotes.
TEST(options, quoting_escapes_seven_characters_and_keeps_the_rest) {
  EXPECT_EQ(kit::options::quote("-x"), "\"-x\"");
  EXPECT_EQ(kit::options::quote("\"\\\n\t\r\f\b"), R"("\"\\\n\t\r\f\b")");
  EXPECT_EQ(kit::options::quote("-\x01\x0b\xc3\xa9/"), "\"-\x01\x0b\xc3\xa9/\"");
}

// Each line starts with two spaces, and short and long forms are joined by ", ". Descriptions
// start two columns past the widest flag text: "-h, --help" is 10 wide, so "Quiet" follows "-q"
// after 10 spaces. Lines are joined by "\n" with no final one.
TEST(options, summary_aligns_columns_and_drops_trailing_blanks) {
  EXPECT_EQ(kit::options::summary(help_only), "  -h, --help");
  constexpr std::array<kit::options::Spec, 3> specs{{
      {"-h", "--help", "Show this"},
      {"", "--verbose", ""},
      {"-q", "", "Quiet"},
  }};
  EXPECT_EQ(kit::options::summary(specs),
            "  -h, --help  Show this\n"
            "  --verbose\n"
            "  -q          Quiet");
}
