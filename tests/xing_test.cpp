/*
 * Tests for sonavik::xing::parse, which runs on the record from sonavik::mpeg::parse for the same
 * buffer. It looks for an "Xing" or "Info" id at exactly one offset after the 4-byte header and
 * the side information. It then adds "xing-tag?", plus a "xing" record holding the keyword and
 * offset when the id is found. frame_with builds each test buffer. The tests also cover invalid
 * frames, the assertion that the buffer holds the whole frame, and the offsets_at table.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "analyser/lame.hpp"
#include "analyser/mpeg.hpp"
#include "analyser/xing.hpp"
#include "kit/failure.hpp"

namespace {

using Header = std::array<std::uint8_t, 4>;

constexpr Header mpeg1_stereo{0xFF, 0xFB, 0x90, 0x64};  // 417.0 bytes
constexpr Header mpeg1_mono{0xFF, 0xFB, 0x50, 0xC4};
constexpr Header mpeg1_stereo_crc{0xFF, 0xFA, 0x90, 0x64};  // protection bit clear
constexpr Header mpeg2_stereo{0xFF, 0xF3, 0x80, 0x64};
constexpr Header mpeg2_mono{0xFF, 0xF3, 0x80, 0xC4};
constexpr Header layer1_stereo{0xFF, 0xFF, 0xC0, 0x00};
constexpr Header layer2_stereo{0xFF, 0xFD, 0xA2, 0x00};
constexpr Header reserved_rate{0xFF, 0xFB, 0x9C, 0x64};  // frame length: the integer 0
constexpr Header reserved_layer{0xFF, 0xF9, 0x90, 0x64};
constexpr Header adts{0xFF, 0xF1, 0x50, 0x40};

// Starting record with an ID3v2 offset of 0, which mpeg::parse extends.
const kit::Record id3 = kit::Record{}.put("id3v2-offset", 0);

// Copies the header to the start and bytes to position at. The copy has no bounds check, so at
// plus the byte count must stay within capacity, which defaults to 2881.
kit::Buffer frame_with(const Header& header, std::int64_t at, std::string_view bytes,
                       std::int64_t capacity = 2881) {
  kit::Buffer buf(capacity);
  std::copy(header.begin(), header.end(), buf.bytes().begin());
  std::copy(bytes.begin(), bytes.end(), buf.bytes().begin() + at);
  return buf;
}

}  // namespace

TEST(xing, parse_finds_the_id_only_right_behind_the_side_information) {
  struct Case {
    const char* what;
    Header header;
    std::int64_t at;
    std::string_view bytes;
    std::int64_t offset;  // 0: no tag
  };
  // The offsets are the 4 header bytes plus the offsets_at size: 32 + 4 = 36, 17 + 4 = 21, 9 + 4 =
  // 13. An id two bytes later, behind a CRC, is not found. The four bytes must match exactly, with
  // no case folding and no shorter ids.
  const Case cases[] = {
      {"MPEG-1 stereo, Info", mpeg1_stereo, 36, "Info", 36},
      {"MPEG-1 stereo, Xing", mpeg1_stereo, 36, "Xing", 36},
      {"MPEG-1 mono", mpeg1_mono, 21, "Xing", 21},
      {"MPEG-2 stereo", mpeg2_stereo, 21, "Info", 21},
      {"MPEG-2 mono", mpeg2_mono, 13, "Xing", 13},
      {"Layer I", layer1_stereo, 36, "Xing", 36},
      {"Layer II", layer2_stereo, 36, "Info", 36},
      {"frame length integer 0", reserved_rate, 36, "Xing", 36},
      {"mono with the id at the stereo place", mpeg1_mono, 36, "Xing", 0},
      {"MPEG-2 mono with the id at the stereo place", mpeg2_mono, 21, "Xing", 0},
      {"CRC-protected, id behind the CRC", mpeg1_stereo_crc, 38, "Xing", 0},
      {"lower case", mpeg1_stereo, 36, "xing", 0},
      {"upper case", mpeg1_stereo, 36, "INFO", 0},
      {"trailing zero", mpeg1_stereo, 36, std::string_view("Xin\0", 4), 0},
      {"no id: zeros", mpeg1_stereo, 36, "", 0},
  };
  for (const Case& c : cases) {
    const kit::Buffer buf = frame_with(c.header, c.at, c.bytes);
    const kit::Record checked = sonavik::mpeg::parse(buf, id3);
    const kit::Record parsed = sonavik::xing::parse(buf, checked);
    // Every entry from mpeg::parse stays. Without an id only "xing-tag?" false is added.
    const kit::Record expected = c.offset == 0
                                     ? checked.put("xing-tag?", false)
                                     : checked.put("xing-tag?", true)
                                           .put("xing", kit::Record{}
                                                            .put("sonavik.xing/keyword", c.bytes)
                                                            .put("sonavik.xing/offset", c.offset));
    EXPECT_EQ(parsed, expected) << c.what;
  }
}

TEST(xing, parse_leaves_a_record_without_a_valid_frame_unchanged) {
  // With this header mpeg::parse finds no valid frame, and xing::parse then adds nothing, not even
  // "xing-tag?". The bare id3 record, with no mpeg result at all, is returned unchanged too.
  const kit::Buffer buf = frame_with({0xFF, 0xE3, 0x90, 0x64}, 36, "Xing");
  const kit::Record invalid = sonavik::mpeg::parse(buf, id3);
  EXPECT_EQ(sonavik::xing::parse(buf, invalid), invalid);
  EXPECT_EQ(sonavik::xing::parse(buf, id3), id3);
}

TEST(xing, a_frame_with_the_reserved_layer_code_has_no_tag_and_no_lame_step) {
  // For these headers only "xing-tag?" false is added, even though "Xing" sits at 36. lame::parse
  // then returns the record unchanged.
  for (const Header& h : {reserved_layer, adts}) {
    const kit::Buffer buf = frame_with(h, 36, "Xing");
    const kit::Record checked = sonavik::mpeg::parse(buf, id3);
    const kit::Record parsed = sonavik::xing::parse(buf, checked);
    EXPECT_EQ(parsed, checked.put("xing-tag?", false));
    EXPECT_EQ(sonavik::lame::parse(buf, parsed), parsed);
  }
}

TEST(xing, parse_asserts_that_the_buffer_holds_the_whole_frame) {
  const Header longest{0xFF, 0xFD, 0xEA, 0x00};  // Layer II, 384 kbit/s, 32 kHz, padded
  struct Case {
    Header header;
    std::int64_t capacity;
    const char* message;  // nullptr: passes
  };
  // The frame length must not exceed the capacity: 1729 passes and 1728 fails. The message prints
  // the length in double_text form and names the failed condition. The frame length integer 0
  // passes even with capacity 40, which is just enough for the id at 36 to 40.
  const Case cases[] = {
      {longest, 1729, nullptr},
      {longest, 1728,
       "Assert failed: Buffer size 1728 insufficient for frame length 1729.0\n"
       "frame.capacity() >= frame_length"},
      {mpeg1_stereo, 400,
       "Assert failed: Buffer size 400 insufficient for frame length 417.0\n"
       "frame.capacity() >= frame_length"},
      {reserved_rate, 40, nullptr},
  };
  for (const Case& c : cases) {
    const kit::Buffer buf = frame_with(c.header, 36, "Xing", c.capacity);
    const kit::Record checked = sonavik::mpeg::parse(buf, id3);
    if (c.message == nullptr) {
      // The passing cases expect the tag found, since their id sits at offset 36.
      EXPECT_EQ(sonavik::xing::parse(buf, checked).get("xing-tag?"), kit::Value(true));
      continue;
    }
    try {
      sonavik::xing::parse(buf, checked);
      ADD_FAILURE() << "capacity " << c.capacity << " passed";
    } catch (const kit::Failure& f) {
      EXPECT_EQ(f.kind(), kit::kinds::assertion);
      EXPECT_STREQ(f.what(), c.message);
      // The failure reports "sonavik.xing" as its unit.
      EXPECT_EQ(f.where().unit, "sonavik.xing");
    }
  }
}

TEST(xing, offsets_hold_the_side_information_sizes_and_nothing_else) {
  using sonavik::xing::offsets_at;
  EXPECT_EQ(offsets_at(1, 1), kit::Value(17));
  EXPECT_EQ(offsets_at(1, 2), kit::Value(32));
  EXPECT_EQ(offsets_at(2, 1), kit::Value(9));
  EXPECT_EQ(offsets_at(2, 2), kit::Value(17));
  // Only the four pairs built from 1 and 2 are in the table. A 0 or 3 in either place gives nil.
  for (const auto& [v, c] : {std::pair{0, 1}, {3, 1}, {1, 0}, {1, 3}}) {
    EXPECT_TRUE(offsets_at(v, c).is_nil()) << v << '/' << c;
  }
}
