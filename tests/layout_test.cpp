/*
 * Checks kit's layout reader and buffers. kit::read decodes one field kind, a named record of
 * fields, or a sequence of kinds at a byte offset, laying fields end to end. Integers are
 * big-endian and sign-extended where signed, text drops trailing zeros and replaces ill-formed
 * UTF-8 with U+FFFD, and a read past either end raises out_of_range. Buffer starts zero-filled,
 * and Buffer::filled clears whatever its filler leaves unstored.
 */
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "kit/failure.hpp"
#include "kit/layout.hpp"

namespace {

// Bytes beyond the list stay zero, since a new buffer starts zero-filled.
kit::Buffer buffer_of(std::int64_t capacity, std::initializer_list<std::uint8_t> bytes) {
  kit::Buffer b(capacity);
  std::copy(bytes.begin(), bytes.end(), b.bytes().begin());
  return b;
}

// Reads the whole buffer as one text field and unwraps the string.
std::string text_of(std::initializer_list<std::uint8_t> bytes) {
  const auto b = buffer_of(static_cast<std::int64_t>(bytes.size()), bytes);
  return *kit::read(b, kit::text(static_cast<std::int64_t>(bytes.size()))).as<std::string>();
}

}  // namespace

TEST(layout, integer_fields_are_big_endian_and_sign_extended) {
  struct Case {
    kit::FieldKind kind;
    std::initializer_list<std::uint8_t> bytes;
    std::int64_t expected;
  };
  // An s8 0xFF reads -1, but a u16 0xFFFF reads 65535; s32 0x00000201 is 2 × 256 + 1 = 513.
  const Case cases[] = {
      {kit::s8, {0xFF}, -1},
      {kit::s8, {0x7F}, 127},
      {kit::s8, {0x80}, -128},
      {kit::u16, {0xFF, 0xFF}, 65535},
      {kit::u16, {0x12, 0x34}, 0x1234},
      {kit::s32, {0x7F, 0xFF, 0xFF, 0xFF}, 2147483647},
      {kit::s32, {0x80, 0x00, 0x00, 0x00}, -2147483648LL},
      {kit::s32, {0xFF, 0xFF, 0xFF, 0xFF}, -1},
      {kit::s32, {0x00, 0x00, 0x02, 0x01}, 513},
  };
  for (const Case& c : cases) {
    const auto b = buffer_of(8, c.bytes);
    EXPECT_EQ(kit::read(b, c.kind), kit::Value(c.expected)) << c.expected;
  }
}

TEST(layout, text_fields_drop_trailing_zeros_and_replace_ill_formed_utf8) {
  EXPECT_EQ(text_of({0x49, 0x44, 0x33}), "ID3");
  EXPECT_EQ(text_of({0x49, 0x44, 0x00}), "ID");
  // Only trailing zeros go; a leading zero stays in the text.
  EXPECT_EQ(text_of({0x00, 0x44, 0x33}), std::string("\0D3", 3));
  EXPECT_EQ(text_of({0x00, 0x00, 0x00}), "");
  // An encoded surrogate is one replacement for all three bytes; E0 80 is two
  // units (80 cannot follow E0); a truncated sequence is one.
  EXPECT_EQ(text_of({0x4C, 0x41, 0x4D, 0x45, 0xED, 0xA0, 0x80, 0x00, 0x00}), "LAME\uFFFD");
  EXPECT_EQ(text_of({0x4C, 0x41, 0x4D, 0x45, 0xE0, 0x80, 0x00, 0x00, 0x00}), "LAME\uFFFD\uFFFD");
  EXPECT_EQ(text_of({0x4C, 0x41, 0x4D, 0x45, 0xE2, 0x82, 0x00, 0x00, 0x00}), "LAME\uFFFD");
  EXPECT_EQ(text_of({0x4C, 0x41, 0x4D, 0x45, 0xC2, 0x85, 0x00}), "LAME\u0085");
  EXPECT_EQ(text_of({0xF0, 0x9F, 0x8E, 0xB5}), "\U0001F3B5");
  // F4 90 starts above U+10FFFF, so each of the four bytes is replaced on its own. 0xFF and 0xC0
  // can never start a sequence and are one replacement each.
  EXPECT_EQ(text_of({0xF4, 0x90, 0x80, 0x80}), "\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(text_of({0xFF, 0xC0, 0x41}), "\uFFFD\uFFFDA");
}

TEST(layout, record_and_sequence_layouts_read_fields_end_to_end_in_declared_order) {
  static constexpr std::array<kit::Field, 3> fields{{
      {"id", kit::text(2)},
      {"n", kit::u16},
      {"rest", kit::raw(2)},
  }};
  static constexpr std::array<kit::FieldKind, 2> kinds{kit::s8, kit::s8};
  // Reading from offset 1, the text takes 0x41 0x42 as "AB", the u16 takes 0x01 0x00 as 256, and
  // the raw field takes AA BB. The s8 sequence at 5 reads the same two bytes as -86 and -69, and
  // width sums 2 + 2 + 2 = 6.
  const auto b = buffer_of(10, {0, 0x41, 0x42, 0x01, 0x00, 0xAA, 0xBB});

  const kit::Record r = kit::read(b, fields, 1);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r.entries()[0].name.text(), "id");
  EXPECT_EQ(r.get("id"), kit::Value("AB"));
  EXPECT_EQ(r.get("n"), kit::Value(256));
  EXPECT_EQ(r.get("rest"), kit::Value(kit::Bytes{0xAA, 0xBB}));
  EXPECT_EQ(kit::read(b, kinds, 5), (kit::Seq{-86, -69}));
  EXPECT_EQ(kit::width(fields), 6);
}

TEST(layout, a_read_that_leaves_the_buffer_fails_and_one_that_ends_at_its_capacity_succeeds) {
  const kit::Buffer b(2881);
  static constexpr std::array<kit::Field, 1> four{{{"k", kit::text(4)}}};
  // Offset capacity − 4 ends exactly at 2881 and passes. capacity − 3 runs one byte over and -1
  // starts before the buffer, so both fail.
  EXPECT_NO_THROW(kit::read(b, four, b.capacity() - 4));
  for (std::int64_t offset : {b.capacity() - 3, std::int64_t{-1}}) {
    try {
      kit::read(b, four, offset);
      FAIL() << "offset " << offset;
    } catch (const kit::Failure& f) {
      EXPECT_EQ(f.kind(), kit::kinds::out_of_range);
    }
  }
}

TEST(layout, a_buffer_keeps_its_capacity_and_starts_zero_filled) {
  const kit::Buffer b(10);
  EXPECT_EQ(b.capacity(), 10);
  for (auto byte : b.bytes())
    EXPECT_EQ(byte, 0);
}

TEST(layout, a_filled_buffer_holds_what_was_stored_and_zeros_behind_it) {
  const auto fill_all = [](std::span<std::uint8_t> bytes) {
    std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xFF});
    // The filler returns how many bytes it stored; here, all ten.
    return bytes.size();
  };
  for (std::size_t stored : {std::size_t{0}, std::size_t{3}, std::size_t{10}}) {
    // The allocator hands the freed bytes of a full buffer to the next one, so
    // a rest that is not cleared shows them.
    (void)kit::Buffer::filled(10, fill_all);
    const kit::Buffer b = kit::Buffer::filled(10, [&](std::span<std::uint8_t> bytes) {
      std::fill_n(bytes.begin(), stored, std::uint8_t{0x7F});
      return stored;
    });
    ASSERT_EQ(b.capacity(), 10);
    for (std::size_t i = 0; i < 10; ++i)
      EXPECT_EQ(b.bytes()[i], i < stored ? 0x7F : 0) << "byte " << i << " of " << stored;
  }
}
