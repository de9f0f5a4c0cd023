/*
 * Checks the ID3v2 measures. parse reads a ten-byte header and records only "id3v2-offset". The
 * offset is 0 unless the bytes open with upper-case "ID3". Otherwise it is ten header bytes plus
 * the synchsafe size, plus ten more when flag bit 0x10 is set. unsynchsafe and is_kth_bit_set, the
 * helpers behind that sum, are tested on their own.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "analyser/id3v2.hpp"

namespace {

using Header = std::array<std::uint8_t, 10>;

// Copies the ten bytes into a ten-byte buffer, so parse sees nothing beyond the header.
kit::Buffer header_buffer(const Header& bytes) {
  kit::Buffer buf(10);
  std::copy(bytes.begin(), bytes.end(), buf.bytes().begin());
  return buf;
}

}  // namespace

TEST(id3v2, parse_measures_the_tag_from_its_identifier_size_and_footer_flag) {
  struct Case {
    Header bytes;
    std::int64_t offset;
  };
  // Expected offsets traced: size bytes 0x02 0x01 give 2 × 128 + 1 = 257, and adding 10 for the
  // header gives 267. Size 10 with flags 0x10 gives 10 + 10 + 10 = 30, while flags 0xEF, every bit
  // but 0x10, leave 20. The version bytes never change the result.
  const Case cases[] = {
      {{}, 0},                                                           // empty file
      {{0xFF, 0xFB, 0x90, 0x64}, 0},                                     // a frame header
      {{'i', 'd', '3', 4, 0, 0, 0, 0, 0, 10}, 0},                        // lower case
      {{'I', 'D', 0, 4, 0, 0, 0, 0, 0, 10}, 0},                          // "ID" only
      {{'3', 'D', 'I', 4, 0, 0x10, 0, 0, 0, 10}, 0},                     // a footer's id
      {{'I', 'D', '3', 4, 0, 0, 0, 0, 0x02, 0x01}, 267},                 // size 257
      {{'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0x0A}, 20},                     // size 10
      {{'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0x80}, 10},                     // bit 7 dropped
      {{'I', 'D', '3', 4, 0, 0, 0x80, 0x80, 0x80, 0x80}, 10},            // all bit 7s dropped
      {{'I', 'D', '3', 4, 0, 0, 0, 0, 0x01, 0}, 138},                    // size 128
      {{'I', 'D', '3', 4, 0, 0, 0x01, 0, 0, 0}, 2097162},                // size 2^21
      {{'I', 'D', '3', 4, 0, 0, 0x7F, 0x7F, 0x7F, 0x7F}, 268435465},     // largest size
      {{'I', 'D', '3', 4, 0, 0x10, 0x7F, 0x7F, 0x7F, 0x7F}, 268435475},  // ... with footer
      {{'I', 'D', '3', 4, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, 268435465},     // size field reads -1
      {{'I', 'D', '3', 0xFF, 0xFF, 0, 0, 0, 0, 0x0A}, 20},               // version ignored
      {{'I', 'D', '3', 2, 0, 0, 0, 0, 0, 0x0A}, 20},                     // version ignored
      {{'I', 'D', '3', 4, 0, 0x10, 0, 0, 0, 0x0A}, 30},                  // footer adds 10
      {{'I', 'D', '3', 4, 0, 0x90, 0, 0, 0, 0x0A}, 30},                  // footer among others
      {{'I', 'D', '3', 4, 0, 0xFF, 0, 0, 0, 0x0A}, 30},                  // every flag
      {{'I', 'D', '3', 4, 0, 0xEF, 0, 0, 0, 0x0A}, 20},                  // every flag but footer
      {{'I', 'D', '3', 4, 0, 0x80, 0, 0, 0, 0x0A}, 20},                  // unsynchronisation
      {{'I', 'D', '3', 4, 0, 0x02, 0, 0, 0, 0x0A}, 20},                  // a low flag bit
  };
  for (const Case& c : cases) {
    // Comparing with a record that holds only the offset also proves that parse adds no other
    // entry.
    const kit::Record parsed = sonavik::id3v2::parse(header_buffer(c.bytes));
    EXPECT_EQ(parsed, kit::Record{}.put("id3v2-offset", c.offset))
        << "expected offset " << c.offset;
  }
}

// Each of the four low bytes gives seven bits, the highest byte most significant. 0x7F7F7F7F gives
// 2^28 − 1 = 268435455, and -1 gives the same, so bits above those 28 are ignored.
TEST(id3v2, unsynchsafe_packs_the_low_seven_bits_of_each_byte) {
  struct Case {
    std::int64_t ss;
    std::int64_t value;
  };
  const Case cases[] = {
      {0x00000201, 257}, {0x7F7F7F7F, 268435455}, {-1, 268435455},
      {0x80808080, 0},   {0x01000000, 2097152},   {0x00000100, 128},
      {0x0000007F, 127}, {-2139062144, 0},  // 0x80808080 read as signed 32-bit
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sonavik::id3v2::unsynchsafe(c.ss), c.value) << "ss " << c.ss;
  }
}

// k = 5 tests 0x10, so k counts from the lowest bit as 1. -128 reports bits 8, 9 and 63 set
// through sign extension, while k of 0, 64 and 65 all expect false, even for -1.
TEST(id3v2, is_kth_bit_set_counts_from_one_and_sees_sign_extended_bits) {
  struct Case {
    std::int64_t n;
    std::int64_t k;
    bool set;
  };
  const Case cases[] = {
      {0x10, 5, true},  {0x10, 4, false}, {-128, 8, true},   {-128, 9, true},
      {-128, 63, true}, {-1, 64, false},  {0, 1, false},     {0, 64, false},
      {1, 1, true},     {0x10, 0, false}, {0x10, 65, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sonavik::id3v2::is_kth_bit_set(c.n, c.k), c.set) << "n " << c.n << ", k " << c.k;
  }
}
