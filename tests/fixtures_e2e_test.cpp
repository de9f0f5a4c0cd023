// Every fixture through the real binary: the whole JSON report, compared
// with the report kept beside it in fixtures/expected/.
#include <gtest/gtest.h>

#include <algorithm>  // sort
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.hpp"

namespace {

const std::filesystem::path expected_dir = e2e::fixtures / "expected";

std::string expected_report(const std::string& name) {
  return e2e::slurp(expected_dir / (name + ".json"));
}

std::vector<std::string> fixture_names() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(expected_dir)) {
    names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

TEST(fixtures_e2e, every_fixture_prints_its_whole_report) {
  const auto names = fixture_names();
  ASSERT_GE(names.size(), 10u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    e2e::Sandbox box;
    box.write(name, e2e::fixture(name));
    const e2e::Outcome o = box.run({name});
    EXPECT_EQ(o.out, expected_report(name));
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.status, 0);
    EXPECT_FALSE(box.exists("error-report.edn"));
  }
}

TEST(fixtures_e2e, one_flipped_byte_inside_the_crc_range_turns_only_crc_valid_false) {
  const std::string valid = "\"crc-valid?\":true";
  int checked = 0;
  for (const std::string& name : fixture_names()) {
    const std::string report = expected_report(name);
    const auto at = report.find(valid);
    if (at == std::string::npos) continue;
    SCOPED_TRACE(name);
    const auto offset_at = report.find("\"id3v2-offset\":") + 15;
    const std::size_t frame = std::stoul(report.substr(offset_at));
    std::string bytes = e2e::fixture(name);
    // Side information, the Xing/Info header, and the byte before the
    // earliest tag start (133, behind an id at 13): none shows in the report
    // but through the CRC.
    for (std::size_t in_frame : {5u, 60u, 132u}) {
      std::string flipped = bytes;
      flipped[frame + in_frame] = static_cast<char>(flipped[frame + in_frame] ^ 0x01);
      e2e::Sandbox box;
      box.write(name, flipped);
      const e2e::Outcome o = box.run({name});
      std::string expected = report;
      expected.replace(at, valid.size(), "\"crc-valid?\":false");
      EXPECT_EQ(o.out, expected) << "byte " << in_frame;
      EXPECT_EQ(o.status, 0);
    }
    ++checked;
  }
  EXPECT_GE(checked, 7);
}
