#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/json.hpp"

namespace {

// Builds a record from the entries in the order listed, and each golden text lists keys in that
// same order.
kit::Record record(std::initializer_list<kit::Entry> entries) {
  return kit::Record(std::vector<kit::Entry>(entries));
}

// Holds the values of one mpeg sub-record; mpeg() files them under the nine sonavik.mpeg/ keys,
// with layer fixed at 3.
struct Mpeg {
  int version;
  bool padding;
  int sample_rate;
  int channels;
  int bit_rate;
  double frame_length;
  int samples;
  kit::Seq header;
};

kit::Record mpeg(const Mpeg& m) {
  return record({
      {"sonavik.mpeg/version", m.version},
      {"sonavik.mpeg/has-padding?", m.padding},
      {"sonavik.mpeg/sample-rate", m.sample_rate},
      {"sonavik.mpeg/num-channels", m.channels},
      {"sonavik.mpeg/bit-rate", m.bit_rate},
      {"sonavik.mpeg/frame-length", m.frame_length},
      {"sonavik.mpeg/num-samples", m.samples},
      {"sonavik.mpeg/header", m.header},
      {"sonavik.mpeg/layer", 3},
  });
}

kit::Record xing(const char* keyword, int offset) {
  return record({{"sonavik.xing/keyword", keyword}, {"sonavik.xing/offset", offset}});
}

kit::Record lame(const std::string& encoder, int revision, bool crc_valid) {
  return record({{"sonavik.lame/encoder", encoder},
                 {"sonavik.lame/revision", revision},
                 {"sonavik.lame/crc-valid?", crc_valid}});
}

// A 128 kbit/s, 44.1 kHz stereo layer III frame; its header bytes 0xFF 0xFB 0x90 0x64 appear
// signed as -1, -5, -112, 100.
const Mpeg mpeg1_128k{1, false, 44100, 2, 128000, 417.0, 1152, {-1, -5, -112, 100}};

// Every entry of a complete report, in output order.
kit::Record full_report(kit::Record lame_record) {
  return record({
      {"id3v2-offset", 0},
      {"lame", std::move(lame_record)},
      {"lame-tag?", true},
      {"mpeg", mpeg(mpeg1_128k)},
      {"mpeg-valid?", true},
      {"xing", xing("Info", 36)},
      {"xing-tag?", true},
  });
}

// The lines of a complete report that follow the `lame` entry.
constexpr const char* report_tail = R"( "lame-tag?":true,
 "mpeg":
 {"version":1,
  "has-padding?":false,
  "sample-rate":44100,
  "num-channels":2,
  "bit-rate":128000,
  "frame-length":417.0,
  "num-samples":1152,
  "header":[-1, -5, -112, 100],
  "layer":3},
 "mpeg-valid?":true,
 "xing":{"keyword":"Info", "offset":36},
 "xing-tag?":true}
)";

std::string report_with_lame(const std::string& lame_lines) {
  // lame_lines must end in its own newline, since report_tail starts the next line with its
  // one-space indent.
  return "{\"id3v2-offset\":0,\n" + lame_lines + report_tail;
}

// One expected layout: name labels a failure, value goes to pretty, and expected is the whole text
// it must produce.
struct Golden {
  std::string name;
  kit::Value value;
  std::string expected;
};

std::vector<Golden> worked_reports() {
  return {
      {"A: Info header and a LAME tag", full_report(lame("LAME3.100", 0, true)),
       report_with_lame(R"( "lame":{"encoder":"LAME3.100", "revision":0, "crc-valid?":true},
)")},
      {"B: no frame", record({{"id3v2-offset", 0}, {"mpeg-valid?", false}}),
       "{\"id3v2-offset\":0, \"mpeg-valid?\":false}\n"},
      {"C: a tag without a frame", record({{"id3v2-offset", 4106}, {"mpeg-valid?", false}}),
       "{\"id3v2-offset\":4106, \"mpeg-valid?\":false}\n"},
      {"D: a frame without Xing or Info",
       record({{"id3v2-offset", 0},
               {"mpeg", mpeg(mpeg1_128k)},
               {"mpeg-valid?", true},
               {"xing-tag?", false}}),
       R"({"id3v2-offset":0,
 "mpeg":
 {"version":1,
  "has-padding?":false,
  "sample-rate":44100,
  "num-channels":2,
  "bit-rate":128000,
  "frame-length":417.0,
  "num-samples":1152,
  "header":[-1, -5, -112, 100],
  "layer":3},
 "mpeg-valid?":true,
 "xing-tag?":false}
)"},
      {"E: ill-formed encoder bytes, a bad CRC",
       record({
           {"id3v2-offset", 4106},
           {"lame", lame("LAME\xFF\xFF\xFF\xFF\xFF", 1, false)},
           {"lame-tag?", true},
           {"mpeg", mpeg({1, true, 44100, 2, 128000, 418.0, 1152, {-1, -5, -110, 100}})},
           {"mpeg-valid?", true},
           {"xing", xing("Xing", 36)},
           {"xing-tag?", true},
       }),
       R"({"id3v2-offset":4106,
 "lame":
 {"encoder":"LAME\ufffd\ufffd\ufffd\ufffd\ufffd",
  "revision":1,
  "crc-valid?":false},
 "lame-tag?":true,
 "mpeg":
 {"version":1,
  "has-padding?":true,
  "sample-rate":44100,
  "num-channels":2,
  "bit-rate":128000,
  "frame-length":418.0,
  "num-samples":1152,
  "header":[-1, -5, -110, 100],
  "layer":3},
 "mpeg-valid?":true,
 "xing":{"keyword":"Xing", "offset":36},
 "xing-tag?":true}
)"},
      {"F: MPEG-2 mono, LAME tag refused",
       record({
           {"id3v2-offset", 0},
           {"lame-tag?", false},
           {"mpeg", mpeg({2, false, 22050, 1, 64000, 208.0, 576, {-1, -13, -128, -64}})},
           {"mpeg-valid?", true},
           {"xing", xing("Info", 13)},
           {"xing-tag?", true},
       }),
       R"({"id3v2-offset":0,
 "lame-tag?":false,
 "mpeg":
 {"version":2,
  "has-padding?":false,
  "sample-rate":22050,
  "num-channels":1,
  "bit-rate":64000,
  "frame-length":208.0,
  "num-samples":576,
  "header":[-1, -13, -128, -64],
  "layer":3},
 "mpeg-valid?":true,
 "xing":{"keyword":"Info", "offset":13},
 "xing-tag?":true}
)"},
      {"G: a lame object of 60 characters", full_report(lame("LAME////", 1, false)),
       report_with_lame(
           R"( "lame":{"encoder":"LAME\/\/\/\/", "revision":1, "crc-valid?":false},
)")},
      {"G: a lame object of 62 characters", full_report(lame("LAME/////", 1, false)),
       report_with_lame(R"( "lame":
 {"encoder":"LAME\/\/\/\/\/", "revision":1, "crc-valid?":false},
)")},
  };
}

// A `lame` object with revision 1 and a bad CRC is 48 characters plus its
// encoder's.
std::string encoder_of(std::size_t object_length) {
  // The subtraction is in size_t, so callers pass at least 48; for example, 61 gives 13 x
  // characters.
  return std::string(object_length - 48, 'x');
}

std::vector<Golden> lame_layouts() {
  // Each row names its object length and expects the full report with only the lame lines swapped.
  const auto row = [](std::size_t length, std::string lines) {
    return Golden{"lame object of " + std::to_string(length),
                  full_report(lame(encoder_of(length), 1, false)), report_with_lame(lines)};
  };
  // Thresholds traced: up to 61 characters the object stays after its key, on a line of 1 + 7 + 61
  // + 1 = 70 columns. At 62 it moves to the next line behind one space, and 68 still fits there.
  // At 69 the line breaks only before false, and from 70 on each entry takes its own line,
  // indented two spaces.
  return {
      row(61, R"( "lame":{"encoder":"xxxxxxxxxxxxx", "revision":1, "crc-valid?":false},
)"),
      row(62, R"( "lame":
 {"encoder":"xxxxxxxxxxxxxx", "revision":1, "crc-valid?":false},
)"),
      row(68, R"( "lame":
 {"encoder":"xxxxxxxxxxxxxxxxxxxx", "revision":1, "crc-valid?":false},
)"),
      // The section after "crc-valid?": is judged while only `false}` and the
      // comma behind it are queued, which fits; so that newline alone breaks.
      row(69, R"( "lame":
 {"encoder":"xxxxxxxxxxxxxxxxxxxxx", "revision":1, "crc-valid?":
                                                   false},
)"),
      row(70, R"( "lame":
 {"encoder":"xxxxxxxxxxxxxxxxxxxxxx",
  "revision":1,
  "crc-valid?":false},
)"),
      row(90, R"( "lame":
 {"encoder":"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx",
  "revision":1,
  "crc-valid?":false},
)"),
  };
}

bool has_line_ending_in_space(const std::string& text) {
  // A trailing space would show as a space right before a newline.
  return text.find(" \n") != std::string::npos;
}

}  // namespace

TEST(json, lays_out_every_worked_report_character_for_character) {
  for (const Golden& g : worked_reports()) {
    EXPECT_EQ(kit::json::pretty(g.value), g.expected) << g.name;
  }
}

TEST(json, keeps_a_lame_object_on_its_key_line_moves_it_or_breaks_it_by_its_length) {
  for (const Golden& g : lame_layouts()) {
    EXPECT_EQ(kit::json::pretty(g.value), g.expected) << g.name;
  }
}

TEST(json, never_ends_a_line_with_a_space) {
  // Covers both golden sets, so every layout, broken or not, is checked for trailing spaces and a
  // final newline.
  std::vector<Golden> all = worked_reports();
  for (Golden& g : lame_layouts())
    all.push_back(std::move(g));
  for (const Golden& g : all) {
    const std::string text = kit::json::pretty(g.value);
    EXPECT_FALSE(has_line_ending_in_space(text)) << g.name << ":\n" << text;
    EXPECT_EQ(text.back(), '\n') << g.name;
  }
}

TEST(json, fills_a_line_to_exactly_the_margin_before_breaking) {
  // A name does not own its text; this one outlives the records below.
  const std::string m29(29, 'm');
  // The object line is 6 + 29 + 4 + 29 + 4 = 72 characters, 73 with its newline, and is written
  // whole. One more x makes it too long, so the line breaks after the comma and the second entry
  // starts one space in.
  const auto object = [&](std::size_t xs) {
    return record({{"k", std::string(xs, 'x')}, {kit::Name(std::string_view(m29)), 5}});
  };
  const std::string x29(29, 'x');
  const std::string x30(30, 'x');
  const std::string one_line = "{\"k\":\"" + x29 + "\", \"" + m29 + "\":5}\n";
  EXPECT_EQ(one_line.size(), 73u);
  EXPECT_EQ(kit::json::pretty(object(29)), one_line);
  EXPECT_EQ(kit::json::pretty(object(30)), "{\"k\":\"" + x30 + "\",\n \"" + m29 + "\":5}\n");
}

TEST(json, writes_the_largest_tag_offset_on_one_line) {
  // 268435475 is the largest offset the ID3v2 tests produce, a full size plus header and footer;
  // its 47-character line plus the newline makes 48.
  const std::string text =
      kit::json::pretty(record({{"id3v2-offset", 268435475}, {"mpeg-valid?", false}}));
  EXPECT_EQ(text, "{\"id3v2-offset\":268435475, \"mpeg-valid?\":false}\n");
  EXPECT_EQ(text.size(), 48u);
}

TEST(json, writes_each_kind_of_value) {
  struct Case {
    kit::Value value;
    const char* expected;
  };
  // A real number always keeps its ".0", a nil is written as null, and the smallest int64 is
  // written in full. Sequences separate items with ", ", and only the key part after "/" is
  // written.
  const Case cases[] = {
      {kit::Value(std::int64_t{0}), "0"},
      {kit::Value(-112), "-112"},
      {kit::Value(std::int64_t{-9223372036854775807 - 1}), "-9223372036854775808"},
      {kit::Value(0.0), "0.0"},
      {kit::Value(417.0), "417.0"},
      {kit::Value(true), "true"},
      {kit::Value(false), "false"},
      {kit::Value(), "null"},
      {kit::Value("Info"), "\"Info\""},
      {kit::Value(kit::Seq{}), "[]"},
      {kit::Value(kit::Seq{1, kit::Seq{2, 3}}), "[1, [2, 3]]"},
      {kit::Value(kit::Record{}), "{}"},
      {kit::Value(record({{"sonavik.xing/offset", 36}, {"a", kit::Record{}}})),
       "{\"offset\":36, \"a\":{}}"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::json::pretty(c.value), std::string(c.expected) + "\n") << c.expected;
  }
}

TEST(json, escapes_every_utf16_code_unit_outside_printable_ascii) {
  struct Case {
    const char* name;
    std::string input;
    const char* expected;
  };
  const Case cases[] = {
      {"printable ascii", " az~09", R"(" az~09")"},
      {"slash, quote, backslash", "/\"\\", R"("\/\"\\")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"other controls", std::string("\x00\x01\x1f\x7f", 4), R"("\u0000\u0001\u001f\u007f")"},
      {"two-byte character", "\xC3\xA9", R"("\u00e9")"},
      {"line separator", "\xE2\x80\xA8", R"("\u2028")"},
      {"replacement character", "\xEF\xBF\xBD", R"("\ufffd")"},
      {"surrogate pair", "\xF0\x9F\x98\x80", R"("\ud83d\ude00")"},
      {"ill-formed bytes", "a\xFF\xE2\x82z", R"("a\ufffd\ufffdz")"},
      {"encoded surrogate", "\xED\xA0\x80", R"("\ufffd")"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(kit::json::quote(c.input), c.expected) << c.name;
}

TEST(json, counts_an_escape_at_its_written_width_when_breaking) {
  // Six columns per escaped zero: two make a 60-character object, three a
  // 66-character one, which no longer fits after its key.
  const auto zeros = [](std::size_t n) {
    return kit::json::pretty(full_report(lame(std::string(n, '\0'), 1, false)));
  };
  EXPECT_EQ(zeros(2), report_with_lame(
                          R"( "lame":{"encoder":"\u0000\u0000", "revision":1, "crc-valid?":false},
)"));
  EXPECT_EQ(zeros(3), report_with_lame(R"( "lame":
 {"encoder":"\u0000\u0000\u0000", "revision":1, "crc-valid?":false},
)"));
}
