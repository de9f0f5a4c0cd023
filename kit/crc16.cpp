#include "kit/crc16.hpp"
#include "kit/stub.hpp"
namespace kit {
std::uint16_t crc16_arc(std::span<const std::uint8_t>) { KIT_NOT_YET(); }
}  // namespace kit
