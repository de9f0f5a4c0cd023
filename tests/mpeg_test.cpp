/*
 * Checks sonavik::mpeg. parse reads the four header bytes at the start of the buffer. Without
 * twelve sync bits set it records only mpeg-valid? false; otherwise it records mpeg-valid? true
 * and an "mpeg" record built by steps that each read the stored header. A reserved layer code
 * stops it after header, version and layer. The tests also cover the code decoders, the rate and
 * sample tables, the fixed walk order of a complete record, the missing-header failure and the
 * assertion that the buffer holds four bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "analyser/mpeg.hpp"
#include "kit/failure.hpp"

namespace {

using Header = std::array<std::uint8_t, 4>;

// Only the header is set; every later byte stays zero.
kit::Buffer frame_of(const Header& header, std::int64_t capacity = 2881) {
  kit::Buffer buf(capacity);
  std::copy(header.begin(), header.end(), buf.bytes().begin());
  return buf;
}

// The header as the record holds it: each byte signed.
kit::Seq signed_bytes(const Header& header) {
  kit::Seq out;
  for (const std::uint8_t b : header)
    out.emplace_back(std::int64_t{static_cast<std::int8_t>(b)});
  return out;
}

const kit::Record id3 = kit::Record{}.put("id3v2-offset", 0);

kit::Record mpeg_of(const kit::Record& record) {
  // Assumes parse stored a record under "mpeg".
  return *record.get("mpeg").as<kit::Record>();
}

std::vector<std::string> keys_of(const kit::Record& r) {
  std::vector<std::string> out;
  for (const kit::Entry& e : r.entries())
    out.emplace_back(e.name.full());
  return out;
}

}  // namespace

TEST(mpeg, parse_decodes_every_field_and_the_exact_frame_length) {
  struct Case {
    Header header;
    std::int64_t version, layer, bit_rate, sample_rate;
    bool padding;
    std::int64_t channels, samples;
    kit::Value frame_length;  // a double, or the integer 0
  };
  // Byte 2 holds the bit-rate index in its top four bits and the sample-rate index in the next
  // two, with 0x02 as padding, so 0x90 is index 9 (128 kbit/s) and index 0 (44100). A zero bit
  // rate, from index 0 or 15, gives length 0.0, or just the padding: 1.0, or 4.0 for layer I.
  // Sample-rate index 3 gives rate 0 and an integer 0 length, and only mode 0xC0 in byte 3 counts
  // as one channel.
  const Case cases[] = {
      {{0xFF, 0xFB, 0x90, 0x64}, 1, 3, 128000, 44100, false, 2, 1152, 417.0},
      {{0xFF, 0xFB, 0x92, 0x64}, 1, 3, 128000, 44100, true, 2, 1152, 418.0},
      {{0xFF, 0xFB, 0x94, 0x64}, 1, 3, 128000, 48000, false, 2, 1152, 384.0},
      {{0xFF, 0xFF, 0xC0, 0x00}, 1, 1, 384000, 44100, false, 2, 384, 416.0},
      {{0xFF, 0xFF, 0xC2, 0x00}, 1, 1, 384000, 44100, true, 2, 384, 420.0},
      {{0xFF, 0xFF, 0x24, 0x00}, 1, 1, 64000, 48000, false, 2, 384, 64.0},
      {{0xFF, 0xF7, 0x54, 0x00}, 2, 1, 80000, 24000, false, 2, 384, 160.0},
      {{0xFF, 0xFD, 0xC4, 0x00}, 1, 2, 256000, 48000, false, 2, 1152, 768.0},
      {{0xFF, 0xFD, 0xA2, 0x00}, 1, 2, 192000, 44100, true, 2, 1152, 627.0},
      {{0xFF, 0xFD, 0xEA, 0x00}, 1, 2, 384000, 32000, true, 2, 1152, 1729.0},  // the longest
      {{0xFF, 0xF3, 0x80, 0xC0}, 2, 3, 64000, 22050, false, 1, 576, 208.0},
      {{0xFF, 0xF3, 0x82, 0xC0}, 2, 3, 64000, 22050, true, 1, 576, 209.0},
      {{0xFF, 0xF3, 0x64, 0xC4}, 2, 3, 48000, 24000, false, 1, 576, 144.0},
      {{0xFF, 0xFB, 0xF0, 0x64}, 1, 3, 0, 44100, false, 2, 1152, 0.0},  // bit-rate index 15
      {{0xFF, 0xFB, 0x04, 0x64}, 1, 3, 0, 48000, false, 2, 1152, 0.0},  // free format
      {{0xFF, 0xFB, 0xF2, 0x64}, 1, 3, 0, 44100, true, 2, 1152, 1.0},
      {{0xFF, 0xFF, 0xF2, 0x00}, 1, 1, 0, 44100, true, 2, 384, 4.0},
      {{0xFF, 0xFB, 0x9C, 0x64}, 1, 3, 128000, 0, false, 2, 1152, std::int64_t{0}},
      {{0xFF, 0xFF, 0x9C, 0x00}, 1, 1, 288000, 0, false, 2, 384, std::int64_t{0}},
      {{0xFF, 0xFB, 0x90, 0x40}, 1, 3, 128000, 44100, false, 2, 1152, 417.0},  // joint stereo
      {{0xFF, 0xFB, 0x90, 0x80}, 1, 3, 128000, 44100, false, 2, 1152, 417.0},  // dual channel
  };
  for (const Case& c : cases) {
    // Built in the walk order of a complete record, whatever the put order.
    const kit::Record expected = kit::Record(std::vector<kit::Entry>{
        {"sonavik.mpeg/version", c.version},
        {"sonavik.mpeg/has-padding?", c.padding},
        {"sonavik.mpeg/sample-rate", c.sample_rate},
        {"sonavik.mpeg/num-channels", c.channels},
        {"sonavik.mpeg/bit-rate", c.bit_rate},
        {"sonavik.mpeg/frame-length", c.frame_length},
        {"sonavik.mpeg/num-samples", c.samples},
        {"sonavik.mpeg/header", signed_bytes(c.header)},
        {"sonavik.mpeg/layer", c.layer},
    });
    const kit::Record parsed = sonavik::mpeg::parse(frame_of(c.header), id3);
    EXPECT_EQ(parsed, id3.put("mpeg-valid?", true).put("mpeg", expected))
        << std::hex << int{c.header[0]} << ' ' << int{c.header[1]} << ' ' << int{c.header[2]} << ' '
        << int{c.header[3]};
  }
}

TEST(mpeg, header_holds_the_bytes_as_signed_values) {
  const kit::Record parsed = sonavik::mpeg::parse(frame_of({0xFF, 0xFB, 0x90, 0x64}), id3);
  EXPECT_EQ(mpeg_of(parsed).get("sonavik.mpeg/header"), kit::Value(kit::Seq{-1, -5, -112, 100}));
}

TEST(mpeg, parse_records_only_a_false_flag_without_twelve_sync_bits) {
  // Validity needs b0 to be 0xFF and the top four bits of b1 set; each case clears one of those
  // bits.
  const Header cases[] = {
      {0x00, 0x00, 0x00, 0x00},  // zeros: an empty file
      {0xFF, 0xE3, 0x90, 0x64},  // eleven sync bits: the MPEG-2.5 pattern
      {0xFF, 0xEB, 0x90, 0x64},  // bit 4 of b1 clear
      {0xFF, 0x7B, 0x90, 0x64},  // bit 7 of b1 clear
      {0xFE, 0xFB, 0x90, 0x64},  // b0 short of 0xFF
      {0x7F, 0xFB, 0x90, 0x64},
  };
  for (const Header& h : cases) {
    EXPECT_EQ(sonavik::mpeg::parse(frame_of(h), id3), id3.put("mpeg-valid?", false))
        << std::hex << int{h[0]} << ' ' << int{h[1]};
  }
}

TEST(mpeg, parse_stops_at_header_version_and_layer_for_the_reserved_layer_code) {
  // 0xF9 carries layer code 00, and the ADTS bytes 0xFF 0xF1 carry the same code with version 2.
  // Both still count as valid and get layer 0, but no rates.
  const Header adts_mpeg4{0xFF, 0xF1, 0x50, 0x40};
  const Header reserved{0xFF, 0xF9, 0x90, 0x64};
  struct Case {
    Header header;
    std::int64_t version;
  };
  for (const Case& c : {Case{reserved, 1}, Case{adts_mpeg4, 2}}) {
    const kit::Record parsed = sonavik::mpeg::parse(frame_of(c.header), id3);
    EXPECT_EQ(parsed, id3.put("mpeg-valid?", true)
                          .put("mpeg", kit::Record{}
                                           .put("sonavik.mpeg/header", signed_bytes(c.header))
                                           .put("sonavik.mpeg/version", c.version)
                                           .put("sonavik.mpeg/layer", 0)));
  }
}

TEST(mpeg, version_and_layer_decode_their_two_bit_codes) {
  struct Case {
    std::uint8_t b1;
    std::int64_t version, layer;
    bool valid;
  };
  // In b1, bit 3 set means version 1 and clear means version 2, provided bit 4 is set; otherwise
  // the version is 0 and the header invalid. Bits 2 and 1 give codes 01, 10 and 11 as layers 3, 2
  // and 1, and 00 as 0. 0xFA shows that bit 0 is ignored, and 0xE3 that the layer decodes even
  // when the header is invalid.
  const Case cases[] = {
      {0xFF, 1, 1, true},  {0xFD, 1, 2, true},  {0xFB, 1, 3, true},  {0xF9, 1, 0, true},
      {0xFA, 1, 3, true},  {0xF7, 2, 1, true},  {0xF3, 2, 3, true},  {0xF0, 2, 0, true},
      {0xE8, 0, 0, false}, {0xE0, 0, 0, false}, {0xE3, 0, 3, false},
  };
  for (const Case& c : cases) {
    const kit::Seq header = signed_bytes({0xFF, c.b1, 0x90, 0x64});
    EXPECT_EQ(sonavik::mpeg::version(header), c.version) << std::hex << int{c.b1};
    EXPECT_EQ(sonavik::mpeg::layer(header), c.layer) << std::hex << int{c.b1};
    EXPECT_EQ(sonavik::mpeg::is_valid(header), c.valid) << std::hex << int{c.b1};
  }
}

TEST(mpeg, table_lookups_give_no_value_for_keys_outside_the_tables) {
  using sonavik::mpeg::bit_rate_at;
  using sonavik::mpeg::sample_rate_at;
  using sonavik::mpeg::samples_per_frame_at;
  struct Case {
    const char* what;
    kit::Value found, expected;
  };
  // bit_rate_at gives kbit/s by version, layer and index, so 1, III, 9 is 128. A layer 4 row
  // exists and holds 0, while versions 0 and 3, layers 0 and 5 and index 16 find nothing.
  // Sample-rate index 3 and samples for layer 0 hold 0 rather than no value.
  const Case cases[] = {
      {"bit rate 1/III/9", bit_rate_at(1, 3, 9), 128},
      {"bit rate 2/II/1", bit_rate_at(2, 2, 1), 8},
      {"bit rate 2/I/14", bit_rate_at(2, 1, 14), 256},
      {"bit rate layer 4 row", bit_rate_at(1, 4, 9), 0},
      {"bit rate version 0", bit_rate_at(0, 3, 9), kit::Nil{}},
      {"bit rate version 3", bit_rate_at(3, 3, 9), kit::Nil{}},
      {"bit rate layer 0", bit_rate_at(1, 0, 9), kit::Nil{}},
      {"bit rate layer 5", bit_rate_at(1, 5, 9), kit::Nil{}},
      {"bit rate index 16", bit_rate_at(1, 3, 16), kit::Nil{}},
      {"sample rate 2/2", sample_rate_at(2, 2), 16000},
      {"sample rate 1/3", sample_rate_at(1, 3), 0},
      {"sample rate version 0", sample_rate_at(0, 0), kit::Nil{}},
      {"sample rate index 4", sample_rate_at(1, 4), kit::Nil{}},
      {"samples 2/III", samples_per_frame_at(2, 3), 576},
      {"samples layer 0", samples_per_frame_at(1, 0), 0},
      {"samples layer 4", samples_per_frame_at(1, 4), kit::Nil{}},
      {"samples version 0", samples_per_frame_at(0, 3), kit::Nil{}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.found, c.expected) << c.what;
}

TEST(mpeg, a_complete_record_walks_in_its_fixed_order_and_a_repeated_step_keeps_it) {
  // Keys come out in this order whatever order the steps put them in, and running has_padding and
  // bit_rate again on a parsed record gives an equal record.
  const kit::Record parsed = sonavik::mpeg::parse(frame_of({0xFF, 0xFB, 0x90, 0x64}), id3);
  const std::vector<std::string> order{
      "sonavik.mpeg/version",      "sonavik.mpeg/has-padding?", "sonavik.mpeg/sample-rate",
      "sonavik.mpeg/num-channels", "sonavik.mpeg/bit-rate",     "sonavik.mpeg/frame-length",
      "sonavik.mpeg/num-samples",  "sonavik.mpeg/header",       "sonavik.mpeg/layer"};
  EXPECT_EQ(keys_of(mpeg_of(parsed)), order);
  EXPECT_EQ(sonavik::mpeg::bit_rate(sonavik::mpeg::has_padding(parsed)), parsed);
}

TEST(mpeg, parse_replaces_an_earlier_mpeg_value_whole) {
  // A stale mpeg record with an extra key is replaced, not merged: after a reserved layer only
  // header, version and layer remain, with layer 0 rather than the old 9.
  const kit::Record stale =
      id3.put("mpeg", kit::Record{}.put("sonavik.mpeg/extra", 1).put("sonavik.mpeg/layer", 9));
  const kit::Record parsed = sonavik::mpeg::parse(frame_of({0xFF, 0xF9, 0x90, 0x64}), stale);
  EXPECT_EQ(keys_of(mpeg_of(parsed)),
            (std::vector<std::string>{"sonavik.mpeg/header", "sonavik.mpeg/version",
                                      "sonavik.mpeg/layer"}));
  EXPECT_EQ(mpeg_of(parsed).get("sonavik.mpeg/layer"), kit::Value(0));
}

TEST(mpeg, field_steps_without_a_header_raise_a_missing_value) {
  // Each step reads the header from the mpeg record, so a record holding only version and layer
  // raises missing_value.
  const kit::Record no_header =
      id3.put("mpeg", kit::Record{}.put("sonavik.mpeg/version", 1).put("sonavik.mpeg/layer", 3));
  for (const auto step : {&sonavik::mpeg::has_padding, &sonavik::mpeg::num_channels,
                          &sonavik::mpeg::bit_rate, &sonavik::mpeg::sample_rate}) {
    try {
      step(no_header);
      ADD_FAILURE() << "no failure";
    } catch (const kit::Failure& f) {
      EXPECT_EQ(f.kind(), kit::kinds::missing_value);
    }
  }
}

TEST(mpeg, parse_asserts_that_the_buffer_holds_a_frame_header) {
  struct Case {
    std::int64_t capacity;
    const char* message;  // nullptr: passes
  };
  // Four 0xFF bytes pass sync and decode as version 1, layer I, so four bytes are enough. Three
  // bytes or none trip the assertion, whose message names the capacity and the header length.
  const Case cases[] = {
      {4, nullptr},
      {3,
       "Assert failed: Buffer size 3 insufficient for frame header length 4\n"
       "frame.capacity() >= header_length"},
      {0,
       "Assert failed: Buffer size 0 insufficient for frame header length 4\n"
       "frame.capacity() >= header_length"},
  };
  for (const Case& c : cases) {
    kit::Buffer buf(c.capacity);
    std::fill(buf.bytes().begin(), buf.bytes().end(), std::uint8_t{0xFF});
    if (c.message == nullptr) {
      EXPECT_EQ(sonavik::mpeg::parse(buf, id3).get("mpeg-valid?"), kit::Value(true));
      continue;
    }
    try {
      sonavik::mpeg::parse(buf, id3);
      ADD_FAILURE() << "capacity " << c.capacity << " passed";
    } catch (const kit::Failure& f) {
      EXPECT_EQ(f.kind(), kit::kinds::assertion);
      EXPECT_STREQ(f.what(), c.message);
      EXPECT_EQ(f.where().unit, "sonavik.mpeg");
    }
  }
}
