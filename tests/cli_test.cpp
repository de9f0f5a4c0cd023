/*
 * Checks the texts sonavik::cli builds and the decision record parse_args makes. The decision is
 * help, a failure that carries only an exit message, or the file to analyse with empty options.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analyser/cli.hpp"

namespace {

// This is the usage the end-to-end tests expect on the stream, minus its final line feed.
const std::string usage = "Usage: sonavik [options] <file>\n\nOptions:\n  -h, --help";

kit::Record help() {
  return kit::Record{}.put("exit-message", usage).put("help?", true);
}
// A failure has an exit message but no help? entry, which tells it apart from help().
kit::Record fail(const std::string& message) {
  return kit::Record{}.put("exit-message", message);
}
kit::Record analyse(const std::string& file) {
  return kit::Record{}
      .put("arguments", kit::Record{}.put("file", file))
      .put("options", kit::Record{});
}
std::string errors(const std::string& lines) {
  return "The following errors occurred while parsing the command:\n\n" + lines;
}

}  // namespace

TEST(cli, usage_and_error_texts_have_no_final_line_feed) {
  EXPECT_EQ(sonavik::cli::usage_message("  -h, --help"), usage);
  EXPECT_EQ(sonavik::cli::error_message({"one", "two"}),
            "The following errors occurred while parsing the command:\n\none\ntwo");
}

TEST(cli, help_wins_over_errors_and_errors_win_over_the_argument_count) {
  struct Case {
    std::vector<std::string> args;
    kit::Record decision;
  };
  // "--" ends the options, so "-h" after it is the file. "-" and the empty string are files too.
  // Two files or none give the bare usage as the failure message, but only when there are no
  // unknown options.
  const std::vector<Case> cases{
      {{"-h"}, help()},
      {{"--help=yes", "a.mp3"}, help()},
      {{"-hx", "a", "b"}, help()},
      {{"-x", "--help"}, help()},
      {{"-x", "a.mp3"}, fail(errors("Unknown option: \"-x\""))},
      {{"a", "-x", "b", "-y"}, fail(errors("Unknown option: \"-x\"\nUnknown option: \"-y\""))},
      {{}, fail(usage)},
      {{"a.mp3", "b.mp3"}, fail(usage)},
      {{"a.mp3"}, analyse("a.mp3")},
      {{"--", "-h"}, analyse("-h")},
      {{"-"}, analyse("-")},
      {{""}, analyse("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args.front());
    EXPECT_EQ(sonavik::cli::parse_args(c.args), c.decision);
  }
}
