/*
 * Checks sonavik::lame::parse, the step run after mpeg::parse and xing::parse on the first frame.
 * When the record holds a Xing tag, parse reads the LAME tag 120 bytes behind the Xing or Info id.
 * It accepts the tag only for an encoder text starting "LAME" with no line terminator and a
 * revision nibble of 0, 1 or 15. It also checks the tag's CRC-16/ARC over every frame byte before
 * the CRC field. lame_frame builds such frames for three headers, at the id offsets noted beside
 * each.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analyser/lame.hpp"
#include "analyser/mpeg.hpp"
#include "analyser/xing.hpp"
#include "kit/crc16.hpp"
#include "kit/failure.hpp"

namespace {

using Header = std::array<std::uint8_t, 4>;

constexpr Header mpeg1_stereo{0xFF, 0xFB, 0x90, 0x64};  // id at 36
constexpr Header mpeg1_mono{0xFF, 0xFB, 0x50, 0xC4};    // id at 21
constexpr Header mpeg2_mono{0xFF, 0xF3, 0x80, 0xC4};    // id at 13

// The tag sits 120 bytes behind the id and holds its CRC at byte 34, high byte first. For an id at
// 36, the CRC covers bytes 0 to 189 and fills bytes 190 and 191.
constexpr std::int64_t tag_behind_id = 120;
constexpr std::int64_t crc_in_tag = 34;

// The record id3v2::parse gives for a file with no tag, which every step chain here builds on.
const kit::Record id3 = kit::Record{}.put("id3v2-offset", 0);

// A first frame with an "Info" id at `id_at` and a tag behind it whose CRC is
// right for the bytes before it. Every other byte is non-zero, so that a CRC
// over the wrong range cannot match by chance.
kit::Buffer lame_frame(const Header& header, std::int64_t id_at, std::string_view encoder,
                       std::uint8_t rev_method) {
  kit::Buffer buf(2881);
  const auto bytes = buf.bytes();
  // Bytes follow i × 7 + 3 modulo 256, so neighbouring fields differ and a misplaced read shows.
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
  std::copy(header.begin(), header.end(), bytes.begin());
  const std::string_view id = "Info";
  std::copy(id.begin(), id.end(), bytes.begin() + id_at);
  const auto tag = bytes.subspan(static_cast<std::size_t>(id_at + tag_behind_id));
  // Zeroing the nine encoder bytes before the copy leaves a shorter encoder zero-filled; tag[9]
  // carries the revision in its high nibble.
  std::fill_n(tag.begin(), 9, std::uint8_t{0});
  std::copy(encoder.begin(), encoder.end(), tag.begin());
  tag[9] = rev_method;
  // The CRC is taken after every other byte is in place, so it matches the frame as lame::parse
  // sees it.
  const std::uint16_t crc =
      kit::crc16_arc(bytes.first(static_cast<std::size_t>(id_at + tag_behind_id + crc_in_tag)));
  tag[crc_in_tag] = static_cast<std::uint8_t>(crc >> 8);
  tag[crc_in_tag + 1] = static_cast<std::uint8_t>(crc & 0xFF);
  return buf;
}

kit::Record through_xing(const kit::Buffer& buf) {
  // mpeg::parse supplies the frame length, and xing::parse the id offset and tag flag that
  // lame::parse reads.
  return sonavik::xing::parse(buf, sonavik::mpeg::parse(buf, id3));
}

kit::Record lame_record(const std::string& encoder, std::int64_t revision, bool crc_valid) {
  return kit::Record{}
      .put("sonavik.lame/encoder", encoder)
      .put("sonavik.lame/revision", revision)
      .put("sonavik.lame/crc-valid?", crc_valid);
}

}  // namespace

// Revision is the high nibble of tag byte 9. 0x1F gives 1, and 0xF0 and 0xFF give 15, while 0x2F,
// 0x80 and 0xE5 give 2, 8 and 14 and are refused; the low nibble never matters.
TEST(lame, parse_accepts_a_lame_encoder_text_with_revision_0_1_or_15) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view encoder;  // up to nine bytes, zero-filled
    std::uint8_t rev_method;
    bool accepted;
    std::string text;
    std::int64_t revision;
  };
  // Trailing zeros are dropped but an inner one stays. An ill-formed byte becomes U+FFFD and is
  // still accepted, while a line feed, carriage return, U+0085, U+2028 or U+2029 anywhere in the
  // text refuses the tag.
  const Case cases[] = {
      {"LAME3.100", 0x00, true, "LAME3.100", 0},
      {"LAME3.100", 0x0F, true, "LAME3.100", 0},
      {"LAMEx", 0x03, true, "LAMEx", 0},
      {"LAME", 0x00, true, "LAME", 0},
      {"LAME\0x"sv, 0x00, true, std::string("LAME\0x", 6), 0},  // an inner zero stays
      {"LAME\xFF", 0x00, true, "LAME\xEF\xBF\xBD", 0},          // U+FFFD
      {"LAME3.100", 0x1F, true, "LAME3.100", 1},
      {"LAME3.100", 0xF0, true, "LAME3.100", 15},
      {"LAME3.100", 0xFF, true, "LAME3.100", 15},
      {"LAME3.100", 0x2F, false, "", 2},
      {"LAME3.100", 0x80, false, "", 8},
      {"LAME3.100", 0xE5, false, "", 14},
      {"ABCD1.234", 0x00, false, "", 0},
      {"lame3.100", 0x00, false, "", 0},
      {"", 0x00, false, "", 0},
      {"LAME\n3.10", 0x00, false, "", 0},
      {"LAME3\r100", 0x00, false, "", 0},
      {"LAME\xC2\x85", 0x00, false, "", 0},                     // U+0085
      {"LAME\xE2\x80\xA8", 0x00, false, "", 0},                 // U+2028
      {"LAME\xE2\x80\xA9", 0x00, false, "", 0},                 // U+2029
      {"LAME\xE2\x80\xA7", 0x00, true, "LAME\xE2\x80\xA7", 0},  // U+2027 is no terminator
  };
  for (const Case& c : cases) {
    const kit::Buffer buf = lame_frame(mpeg1_stereo, 36, c.encoder, c.rev_method);
    const kit::Record before = through_xing(buf);
    // A refused tag adds only lame-tag? false; no lame entry appears.
    const kit::Record expected =
        c.accepted
            ? before.put("lame-tag?", true).put("lame", lame_record(c.text, c.revision, true))
            : before.put("lame-tag?", false);
    EXPECT_EQ(sonavik::lame::parse(buf, before), expected)
        << "encoder " << testing::PrintToString(std::string(c.encoder)) << ", rev-method "
        << int{c.rev_method};
  }
}

TEST(lame, crc_covers_the_frame_up_to_the_tags_own_crc_field) {
  struct Case {
    const char* what;
    Header header;
    std::int64_t id_at;
    std::int64_t flipped;  // -1: none
    bool crc_valid;
  };
  // For an id at 36 the CRC field sits at 190, so flipping 189 or 191 spoils the match and
  // flipping 192 does not. Ids at 21 and 13 move the field to 175 and 167.
  const Case cases[] = {
      {"id at 36, untouched", mpeg1_stereo, 36, -1, true},
      {"id at 36, side information", mpeg1_stereo, 36, 10, false},
      {"id at 36, last covered byte", mpeg1_stereo, 36, 189, false},
      {"id at 36, the CRC field", mpeg1_stereo, 36, 191, false},
      {"id at 36, behind the tag", mpeg1_stereo, 36, 192, true},
      {"id at 21, untouched", mpeg1_mono, 21, -1, true},
      {"id at 21, last covered byte", mpeg1_mono, 21, 174, false},
      {"id at 21, behind the tag", mpeg1_mono, 21, 180, true},
      {"id at 13, untouched", mpeg2_mono, 13, -1, true},
      {"id at 13, Xing frame count", mpeg2_mono, 13, 20, false},
      {"id at 13, last covered byte", mpeg2_mono, 13, 166, false},
      {"id at 13, behind the tag", mpeg2_mono, 13, 189, true},
  };
  for (const Case& c : cases) {
    kit::Buffer buf = lame_frame(c.header, c.id_at, "LAME3.100", 0x00);
    if (c.flipped >= 0) buf.bytes()[static_cast<std::size_t>(c.flipped)] ^= 0x01;
    const kit::Record parsed = sonavik::lame::parse(buf, through_xing(buf));
    EXPECT_EQ(parsed.get("lame"), kit::Value(lame_record("LAME3.100", 0, c.crc_valid))) << c.what;
  }
}

TEST(lame, parse_leaves_a_record_without_a_xing_tag_unchanged) {
  const kit::Buffer buf = lame_frame(mpeg1_stereo, 36, "LAME3.100", 0x00);
  const kit::Record with_tag = through_xing(buf);
  // A record whose xing-tag? is false, or which has no such entry, comes back equal to the input.
  for (const kit::Record& r : {with_tag.put("xing-tag?", false), id3}) {
    EXPECT_EQ(sonavik::lame::parse(buf, r), r);
  }
}

TEST(lame, parse_fails_on_a_frame_longer_than_the_buffer_or_missing_values) {
  // parse needs the mpeg frame length and the Xing offset. A frame length equal to the 2881-byte
  // capacity passes, as does the integer 0, while 3000.0 trips the assertion and a missing entry
  // raises missing_value. Built from just these two values, the record still yields lame-tag?
  // true, since the tag itself is read from the buffer.
  const kit::Buffer buf = lame_frame(mpeg1_stereo, 36, "LAME3.100", 0x00);
  const auto claims = [](kit::Value frame_length, kit::Value offset) {
    kit::Record r = id3.put("xing-tag?", true);
    if (!frame_length.is_nil())
      r = r.put("mpeg", kit::Record{}.put("sonavik.mpeg/frame-length", frame_length));
    if (!offset.is_nil()) r = r.put("xing", kit::Record{}.put("sonavik.xing/offset", offset));
    return r;
  };
  struct Case {
    kit::Record record;
    std::string_view kind;  // empty: passes
    const char* message;
  };
  const Case cases[] = {
      {claims(2881.0, 36), "", nullptr},
      {claims(std::int64_t{0}, 36), "", nullptr},
      {claims(3000.0, 36), kit::kinds::assertion,
       "Assert failed: Buffer size 2881 insufficient for frame length 3000.0\n"
       "frame.capacity() >= frame_length"},
      {claims(kit::Nil{}, 36), kit::kinds::missing_value, nullptr},
      {claims(417.0, kit::Nil{}), kit::kinds::missing_value, nullptr},
  };
  for (const Case& c : cases) {
    try {
      const kit::Record parsed = sonavik::lame::parse(buf, c.record);
      EXPECT_TRUE(c.kind.empty()) << "no failure";
      EXPECT_EQ(parsed.get("lame-tag?"), kit::Value(true));
    } catch (const kit::Failure& f) {
      EXPECT_EQ(f.kind(), c.kind);
      if (c.message != nullptr) {
        EXPECT_STREQ(f.what(), c.message);
        EXPECT_EQ(f.where().unit, "sonavik.lame");
      }
    }
  }
}
