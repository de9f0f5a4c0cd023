#include "kit/crc16.hpp"

#include <array>

namespace kit {

namespace {

constexpr std::uint16_t reflected_poly = 0xA001;

using Table = std::array<std::uint16_t, 256>;

// The byte-at-a-time table of the reflected register (Sarwate's method).
constexpr Table make_table() {
  Table out{};
  for (std::size_t b = 0; b < out.size(); ++b) {
    auto reg = static_cast<std::uint16_t>(b);
    for (int bit = 0; bit < 8; ++bit) {
      reg = static_cast<std::uint16_t>((reg & 1u) ? (reg >> 1) ^ reflected_poly : reg >> 1);
    }
    out[b] = reg;
  }
  return out;
}

// Tables for four bytes at a time ("slicing-by-4", Kounavis and Berry):
// tables[k][b] is the register after byte b followed by k zero bytes.
constexpr std::array<Table, 4> make_tables() {
  std::array<Table, 4> out{};
  out[0] = make_table();
  for (std::size_t k = 1; k < out.size(); ++k) {
    for (std::size_t b = 0; b < 256; ++b) {
      const std::uint16_t prev = out[k - 1][b];
      out[k][b] = static_cast<std::uint16_t>(out[0][prev & 0xFFu] ^ (prev >> 8));
    }
  }
  return out;
}

constexpr std::array<Table, 4> tables = make_tables();

}  // namespace

std::uint16_t crc16_arc(std::span<const std::uint8_t> bytes) {
  std::uint16_t reg = 0;
  std::size_t i = 0;
  for (; i + 4 <= bytes.size(); i += 4) {
    // The register's two bytes meet the first two data bytes; what is left
    // of it after them shifts out, so four lookups replace four steps.
    const auto low = static_cast<std::uint8_t>((reg ^ bytes[i]) & 0xFFu);
    const auto high = static_cast<std::uint8_t>(((reg >> 8) ^ bytes[i + 1]) & 0xFFu);
    reg = static_cast<std::uint16_t>(tables[3][low] ^ tables[2][high] ^ tables[1][bytes[i + 2]] ^
                                     tables[0][bytes[i + 3]]);
  }
  for (; i < bytes.size(); ++i) {
    reg = static_cast<std::uint16_t>(tables[0][(reg ^ bytes[i]) & 0xFFu] ^ (reg >> 8));
  }
  return reg;
}

}  // namespace kit
