/*
 * Checks kit::crc16_arc against fixed values, against the zero residue left by appending a
 * message's own CRC, and against a bit-by-bit reference at every length from 0 to 200.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/crc16.hpp"

namespace {

std::vector<std::uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

}  // namespace

TEST(crc16, matches_the_published_check_value_and_single_byte_registers) {
  struct Case {
    std::vector<std::uint8_t> input;
    std::uint16_t crc;
  };
  const Case cases[] = {
      {bytes_of("123456789"), 0xBB3D},  // the catalogued check value of CRC-16/ARC
      {{}, 0x0000},                     // initial value, no final XOR
      {{0x01}, 0xC0C1},                 // low bit set: eight reflected shifts through 0xA001
      {{0x80}, 0xA001},                 // high bit set: the reflected polynomial itself
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kit::crc16_arc(c.input), c.crc) << "input of " << c.input.size() << " bytes";
  }
}

TEST(crc16, leaves_zero_when_a_message_is_followed_by_its_own_crc_low_byte_first) {
  std::vector<std::uint8_t> message = bytes_of("123456789");
  const std::uint16_t crc = kit::crc16_arc(message);
  // The register is reflected, so the CRC is appended low byte first. Running the CRC over the
  // message plus those two bytes then leaves the register at zero.
  message.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  message.push_back(static_cast<std::uint8_t>(crc >> 8));
  EXPECT_EQ(kit::crc16_arc(message), 0);
}

TEST(crc16, agrees_with_the_bit_by_bit_definition_at_every_length) {
  // The reference keeps a 16-bit register starting at 0. It XORs each byte into the low bits, then
  // shifts right eight times, XORing in 0xA001 whenever a 1 bit falls out.
  const auto bitwise = [](const std::vector<std::uint8_t>& data) {
    std::uint16_t reg = 0;
    for (const std::uint8_t b : data) {
      reg ^= b;
      for (int bit = 0; bit < 8; ++bit)
        reg = static_cast<std::uint16_t>((reg & 1u) ? (reg >> 1) ^ 0xA001 : reg >> 1);
    }
    return reg;
  };
  std::vector<std::uint8_t> data;
  std::uint32_t seed = 2026;
  // Each pass checks the current data, then appends the top eight bits of a linear congruential
  // generator's next state. This covers every length from 0 to 200, each data set a prefix of the
  // next.
  for (int length = 0; length <= 200; ++length) {
    EXPECT_EQ(kit::crc16_arc(data), bitwise(data)) << "length " << length;
    seed = seed * 1664525u + 1013904223u;
    data.push_back(static_cast<std::uint8_t>(seed >> 24));
  }
}
