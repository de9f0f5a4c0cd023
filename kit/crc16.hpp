// CRC-16/ARC, the checksum that LAME tags carry over the start of their frame.
#pragma once

#include <cstdint>
#include <span>

namespace kit {

// CRC-16/ARC: reflected polynomial 0x8005 (0xA001), initial value 0, no
// final XOR; check value 0xBB3D over "123456789".
std::uint16_t crc16_arc(std::span<const std::uint8_t> bytes);

}  // namespace kit
