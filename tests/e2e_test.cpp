/*
 * Runs the built sonavik as a real process, in a fresh e2e::Sandbox for each case. Each test
 * checks standard output, standard error, the exit status and whether error-report.edn is left
 * behind. Status 0 marks help or a successful analysis, whose JSON goes to standard output. Status
 * 2 marks a failure after which the report was written and the failure line printed. Status 1
 * marks a run that ended without a report: a rejected command line, help that could not be
 * printed, or a report that could not be written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace {

// This text is printed with a final line feed: to standard output for help, and to standard error
// for a wrong file count.
const std::string usage =
    "Usage: sonavik [options] <file>\n"
    "\n"
    "Options:\n"
    "  -h, --help\n";

const std::string errors_heading = "The following errors occurred while parsing the command:\n\n";

const std::string failure_line = "Problems parsing, please provide error-report.edn file...\n";

const std::string report_file = "error-report.edn";

// The four lines every report of a failed open starts with.
std::string report_beginning(const std::string& quoted_file) {
  return "{:args {:file " + quoted_file + "},\n :opts {},\n :error\n {:via";
}

// Brackets each argument so empty ones stay visible in the trace, e.g. {"", "a"} gives "[][a]".
std::string args_text(const std::vector<std::string>& args) {
  std::string text;
  for (const auto& a : args)
    text += "[" + a + "]";
  return text;
}

}  // namespace

TEST(e2e, command_lines_that_end_before_any_analysis) {
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
    int status;
  };
  // Help wins over anything else given, even an unknown option before it or extra files. Otherwise
  // unknown options are listed one per line in order. A cluster like "-xy" gives one line per
  // character, split at character boundaries rather than per byte. "--foo=bar" is named without
  // its value, and quotes, backslashes, tabs and newlines are escaped inside the quotes. Only when
  // no option is unknown does a wrong file count print the usage.
  const std::vector<Case> cases{
      {{"--help"}, usage, "", 0},
      {{"-h"}, usage, "", 0},
      {{"--help=yes"}, usage, "", 0},
      {{"--help="}, usage, "", 0},
      {{"-hh"}, usage, "", 0},
      {{"-hx"}, usage, "", 0},
      {{"-x", "--help"}, usage, "", 0},
      {{"a.mp3", "-h"}, usage, "", 0},
      {{"-h", "a.mp3", "b.mp3"}, usage, "", 0},
      {{}, "", usage, 1},
      {{"a.mp3", "b.mp3"}, "", usage, 1},
      {{"-", "--", "b.mp3"}, "", usage, 1},
      {{"-x", "a.mp3"}, "", errors_heading + "Unknown option: \"-x\"\n", 1},
      {{"-xy"}, "", errors_heading + "Unknown option: \"-x\"\nUnknown option: \"-y\"\n", 1},
      {{"--foo=bar", "a.mp3"}, "", errors_heading + "Unknown option: \"--foo\"\n", 1},
      {{"--no-help", "--he", "-H", "---help"},
       "",
       errors_heading +
           "Unknown option: \"--no-help\"\nUnknown option: \"--he\"\nUnknown option: \"-H\"\n"
           "Unknown option: \"---help\"\n",
       1},
      {{"-\"\\\t", "--a\"b\\c\nd"},
       "",
       errors_heading +
           "Unknown option: \"-\\\"\"\nUnknown option: \"-\\\\\"\nUnknown option: \"-\\t\"\n"
           "Unknown option: \"--a\\\"b\\\\c\\nd\"\n",
       1},
      {{"-\xc3\xa9\xe2\x82\xac"},
       "",
       errors_heading + "Unknown option: \"-\xc3\xa9\"\nUnknown option: \"-\xe2\x82\xac\"\n",
       1},
  };
  for (const Case& c : cases) {
    e2e::Sandbox box;
    const e2e::Outcome o = box.run(c.args);
    SCOPED_TRACE(args_text(c.args));
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(o.status, c.status);
    // No command line that ends before analysis may leave a report.
    EXPECT_FALSE(box.exists(report_file));
  }
}

TEST(e2e, a_file_that_cannot_be_opened_leaves_a_report_and_status_2) {
  struct Case {
    std::vector<std::string> args;
    std::string quoted_file;  // as the report writes it
    std::string message;
  };
  // The message is in its escaped form, as it appears inside the report's :cause string. "-" is
  // opened as a file of that name, and "." fails as a directory.
  const std::vector<Case> cases{
      {{"missing.mp3"}, "\"missing.mp3\"", "missing.mp3 (No such file or directory)"},
      {{"--", "-h"}, "\"-h\"", "-h (No such file or directory)"},
      {{"-"}, "\"-\"", "- (No such file or directory)"},
      {{""}, "\"\"", " (No such file or directory)"},
      {{"."}, "\".\"", ". (Is a directory)"},
      {{"say \"\\\ttab.mp3"},
       "\"say \\\"\\\\\\ttab.mp3\"",
       "say \\\"\\\\\\ttab.mp3 (No such file or directory)"},
  };
  for (const Case& c : cases) {
    e2e::Sandbox box;
    const e2e::Outcome o = box.run(c.args);
    SCOPED_TRACE(args_text(c.args));
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, failure_line);
    EXPECT_EQ(o.status, 2);
    ASSERT_TRUE(box.exists(report_file));
    const std::string report = box.read(report_file);
    // rfind with position 0 is a starts-with test: the report must begin with the arguments and
    // options before :error.
    EXPECT_EQ(report.rfind(report_beginning(c.quoted_file), 0), 0u) << report;
    EXPECT_NE(report.find(":type file-not-found"), std::string::npos) << report;
    EXPECT_NE(report.find(":cause \"" + c.message + "\""), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("}\n")) << report;
  }
}

TEST(e2e, a_report_replaces_an_older_one_completely) {
  e2e::Sandbox box;
  // The old file is far longer than a new report, so if it were only partly overwritten, 'x' bytes
  // would remain and the size would exceed 2000.
  box.write(report_file, std::string(20000, 'x'));
  const e2e::Outcome o = box.run({"missing.mp3"});
  EXPECT_EQ(o.status, 2);
  const std::string report = box.read(report_file);
  EXPECT_EQ(report.rfind(report_beginning("\"missing.mp3\""), 0), 0u) << report;
  EXPECT_EQ(report.find('x'), std::string::npos) << report;
  EXPECT_LT(report.size(), 2000u);
}

TEST(e2e, a_report_that_cannot_be_written_ends_with_status_1_and_no_failure_line) {
  e2e::Sandbox box;
  // A directory in the report's place makes writing it fail. The run then prints the io-error and
  // its reason to standard error instead of the failure line.
  std::filesystem::create_directory(box.path(report_file));
  const e2e::Outcome o = box.run({"missing.mp3"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err.find(failure_line), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("io-error"), std::string::npos) << o.err;
  EXPECT_NE(o.err.find("error-report.edn (Is a directory)"), std::string::npos) << o.err;
  EXPECT_TRUE(std::filesystem::is_directory(box.path(report_file)));
}

TEST(e2e, a_successful_run_prints_only_the_json_and_leaves_an_old_report_alone) {
  e2e::Sandbox box;
  box.write("empty.mp3", "");
  box.write(report_file, "an older report\n");
  const e2e::Outcome o = box.run({"empty.mp3"});
  // The short result prints on one line. The untouched old report shows that a successful run
  // writes none.
  EXPECT_EQ(o.out, "{\"id3v2-offset\":0, \"mpeg-valid?\":false}\n");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(box.read(report_file), "an older report\n");
}

TEST(e2e, the_frame_is_read_where_the_tag_ends) {
  // A tag header declaring 10 bytes of tag body, that body, then an MPEG-1
  // Layer III frame header (128 kbit/s, 44.1 kHz, joint stereo) and no
  // Xing or Info header in the frame.
  std::string file = std::string("ID3\x03\x00\x00\x00\x00\x00\x0a", 10) + std::string(10, '\0') +
                     "\xff\xfb\x90\x64" + std::string(600, '\0');
  e2e::Sandbox box;
  box.write("tagged.mp3", file);
  const e2e::Outcome o = box.run({"tagged.mp3"});
  // id3v2-offset 20 is the 10-byte tag header plus its 10 body bytes. The top level is sorted,
  // while the nested mpeg record keeps its own order. The header bytes print as signed numbers,
  // and frame-length prints as a double with a point.
  EXPECT_EQ(o.out,
            "{\"id3v2-offset\":20,\n"
            " \"mpeg\":\n"
            " {\"version\":1,\n"
            "  \"has-padding?\":false,\n"
            "  \"sample-rate\":44100,\n"
            "  \"num-channels\":2,\n"
            "  \"bit-rate\":128000,\n"
            "  \"frame-length\":417.0,\n"
            "  \"num-samples\":1152,\n"
            "  \"header\":[-1, -5, -112, 100],\n"
            "  \"layer\":3},\n"
            " \"mpeg-valid?\":true,\n"
            " \"xing-tag?\":false}\n");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_FALSE(box.exists(report_file));
}

TEST(e2e, a_frame_with_the_reserved_layer_bits_is_reported_without_a_tag) {
  // Every ADTS stream starts with such a header; it has no frame length, so
  // there is no frame to look into, and that is no failure.
  e2e::Sandbox box;
  box.write("reserved-layer.mp3", "\xff\xf9\x90\x64" + std::string(600, '\0'));
  const e2e::Outcome o = box.run({"reserved-layer.mp3"});
  // Only header, version and layer are given for this frame, yet mpeg-valid? is still true.
  EXPECT_EQ(o.out, R"({"id3v2-offset":0,
 "mpeg":{"header":[-1, -7, -112, 100], "version":1, "layer":0},
 "mpeg-valid?":true,
 "xing-tag?":false}
)");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_FALSE(box.exists(report_file));
}

TEST(e2e, an_unwritable_standard_output_takes_the_failure_road) {
  for (const e2e::Stdout mode :
       {e2e::Stdout::dev_full, e2e::Stdout::closed, e2e::Stdout::broken_pipe}) {
    e2e::Sandbox box;
    box.write("empty.mp3", "");
    const e2e::Outcome o = box.run({"empty.mp3"}, mode);
    SCOPED_TRACE(static_cast<int>(mode));
    EXPECT_EQ(o.err, failure_line);
    EXPECT_EQ(o.status, 2);
    // Signal 0 shows that even the broken pipe ends the run through the failure path, not by
    // SIGPIPE.
    EXPECT_EQ(o.signal, 0);
    ASSERT_TRUE(box.exists(report_file));
    const std::string report = box.read(report_file);
    EXPECT_NE(report.find(":type io-error"), std::string::npos) << report;
    EXPECT_NE(report.find("Cannot write to standard output"), std::string::npos) << report;
  }
}

TEST(e2e, help_on_an_unwritable_standard_output_ends_with_status_1) {
  for (const e2e::Stdout mode :
       {e2e::Stdout::dev_full, e2e::Stdout::closed, e2e::Stdout::broken_pipe}) {
    e2e::Sandbox box;
    const e2e::Outcome o = box.run({"--help"}, mode);
    SCOPED_TRACE(static_cast<int>(mode));
    // Unlike an analysis run, help that cannot be printed writes no report and ends with status 1
    // instead of 2.
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.signal, 0);
    EXPECT_NE(o.err.find("Cannot write to standard output"), std::string::npos) << o.err;
    EXPECT_FALSE(box.exists(report_file));
  }
}
