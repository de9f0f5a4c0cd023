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
  message.push_back(static_cast<std::uint8_t>(crc & 0xFF));
  message.push_back(static_cast<std::uint8_t>(crc >> 8));
  EXPECT_EQ(kit::crc16_arc(message), 0);
}
