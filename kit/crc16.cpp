#include "kit/crc16.hpp"

#include <array>

namespace kit {

namespace {

constexpr std::uint16_t reflected_poly = 0xA001;

// The byte-at-a-time table of the reflected register (Sarwate's method).
constexpr std::array<std::uint16_t, 256> make_table() {
  std::array<std::uint16_t, 256> out{};
  for (std::size_t b = 0; b < out.size(); ++b) {
    auto reg = static_cast<std::uint16_t>(b);
    for (int bit = 0; bit < 8; ++bit) {
      reg = static_cast<std::uint16_t>((reg & 1u) ? (reg >> 1) ^ reflected_poly : reg >> 1);
    }
    out[b] = reg;
  }
  return out;
}

constexpr std::array<std::uint16_t, 256> table = make_table();

}  // namespace

std::uint16_t crc16_arc(std::span<const std::uint8_t> bytes) {
  std::uint16_t reg = 0;
  for (const std::uint8_t b : bytes) {
    reg = static_cast<std::uint16_t>(table[(reg ^ b) & 0xFFu] ^ (reg >> 8));
  }
  return reg;
}

}  // namespace kit
