/*
 * Checks the EDN writer in kit::edn. pretty must lay out a nested error report across lines by its
 * blocks, and print each kind of kit::Value in one-line form followed by a newline. quote must
 * escape control characters and pass UTF-8 text through. The helpers build Records from
 * initializer lists in the written order, so the expected texts also fix the key order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/edn.hpp"

namespace {

// Copies the list into a vector so the Record gets its entries in the written order; the expected
// texts below rely on that order.
kit::Record record(std::initializer_list<kit::Entry> entries) {
  return kit::Record(std::vector<kit::Entry>(entries));
}

// A stack frame is a four-element Seq: unit and operation as symbols, then the file (a string or a
// nil Value), then the line number.
kit::Seq frame(const char* unit, const char* operation, kit::Value file, int line) {
  return kit::Seq{kit::Symbol{unit}, kit::Symbol{operation}, std::move(file), line};
}

// The embedded newline must print as an escaped \n inside one quoted string, not as a line break
// in the layout.
const std::string message = "Assert failed: buffer holds a header\n(<= 4 (capacity buffer))";

kit::Record report() {
  // The same frame sits under :at and first in :trace, so equal values in two places must print
  // alike.
  const kit::Seq raised = frame("sonavik.mpeg", "parse", "mpeg.cpp", 88);
  return record({
      {"args", record({{"file", "a.mp3"}})},
      {"opts", kit::Record{}},
      {"error", record({
                    {"via", kit::Seq{record({{"type", kit::Symbol{"assertion-error"}},
                                             {"message", message},
                                             {"at", raised}})}},
                    {"trace", kit::Seq{raised, frame("sonavik.app", "parse", "app.cpp", 40),
                                       frame("sonavik.cli", "process", kit::Value(), 12)}},
                    {"cause", message},
                })},
  });
}

}  // namespace

TEST(edn, lays_out_an_error_report_by_its_blocks) {
  const std::string text = kit::edn::pretty(report());
  EXPECT_EQ(text, R"edn({:args {:file "a.mp3"},
 :opts {},
 :error
 {:via
  [{:type assertion-error,
    :message
    "Assert failed: buffer holds a header\n(<= 4 (capacity buffer))",
    :at [sonavik.mpeg parse "mpeg.cpp" 88]}],
  :trace
  [[sonavik.mpeg parse "mpeg.cpp" 88]
   [sonavik.app parse "app.cpp" 40]
   [sonavik.cli process nil 12]],
  :cause
  "Assert failed: buffer holds a header\n(<= 4 (capacity buffer))"}}
)edn");
  // No line may end in a blank: where an entry breaks onto a new line, its separator keeps only
  // the comma.
  EXPECT_EQ(text.find(" \n"), std::string::npos);
}

TEST(edn, writes_each_kind_of_value) {
  struct Case {
    kit::Value value;
    const char* expected;
  };
  // Symbols print bare and strings quoted. A double keeps its fraction (417.0), Bytes print like a
  // Seq of unsigned numbers, and a namespaced key keeps its slash after the colon.
  const Case cases[] = {
      {kit::Value(), "nil"},
      {kit::Value(true), "true"},
      {kit::Value(false), "false"},
      {kit::Value(-128), "-128"},
      {kit::Value(417.0), "417.0"},
      {kit::Value(kit::Symbol{"sonavik.cli"}), "sonavik.cli"},
      {kit::Value("a.mp3"), "\"a.mp3\""},
      {kit::Value(kit::Record{}), "{}"},
      {kit::Value(kit::Seq{}), "[]"},
      {kit::Value(kit::Seq{1, kit::Value(), kit::Seq{2}}), "[1 nil [2]]"},
      {kit::Value(kit::Bytes{0, 255}), "[0 255]"},
      {kit::Value(record({{"sonavik.lame/crc-valid?", false}, {"file", "x"}})),
       "{:sonavik.lame/crc-valid? false, :file \"x\"}"},
  };
  for (const Case& c : cases) {
    // pretty ends even a one-line value with a newline; the streamed text names the failing case.
    EXPECT_EQ(kit::edn::pretty(c.value), std::string(c.expected) + "\n") << c.expected;
  }
}

TEST(edn, escapes_control_characters_and_keeps_other_characters_as_utf8) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // The zero byte stays raw between the quotes (a length-5 expected string), so only the listed
  // short escapes get a backslash, and well-formed multi-byte UTF-8 up to four bytes passes
  // unchanged.
  const Case cases[] = {
      {"short escapes", "\n\t\r\"\\\f\b", R"("\n\t\r\"\\\f\b")"},
      {"slash and other ascii", "/a b~", R"("/a b~")"},
      {"zero byte", std::string("a\0b", 3), std::string("\"a\0b\"", 5)},
      {"non-ascii letters", "\xC3\xA9t\xC3\xA9.mp3", "\"\xC3\xA9t\xC3\xA9.mp3\""},
      {"character above U+FFFF", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"ill-formed bytes", "a\xFF\xE2\x82z", "\"a\xEF\xBF\xBD\xEF\xBF\xBDz\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::edn::quote(c.input), c.expected) << c.name;
  }
}
