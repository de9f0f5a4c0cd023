// The LAME tag behind the Xing/Info header, with its CRC-16 over the frame.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/layout.hpp"
#include "kit/value.hpp"

namespace sonavik::lame {

namespace keys {
inline constexpr kit::Name lame_tag = "lame-tag?";
inline constexpr kit::Name lame = "lame";
inline constexpr kit::Name encoder = "sonavik.lame/encoder";
inline constexpr kit::Name revision = "sonavik.lame/revision";
inline constexpr kit::Name crc_valid = "sonavik.lame/crc-valid?";
}  // namespace keys

// The 36 bytes of the tag; only encoder, rev-method and tag-crc are used.
inline constexpr std::array<kit::Field, 13> spec{{
    {"encoder", kit::text(9)},
    {"rev-method", kit::s8},  // tag revision in the high four bits, VBR method in the low
    {"lowpass", kit::s8},
    {"replay-gain", kit::raw(8)},
    {"athtype-flags", kit::s8},
    {"abr-bitrate", kit::s8},
    {"delays", kit::raw(3)},
    {"misc", kit::s8},
    {"mp3-gain", kit::s8},
    {"preset", kit::raw(2)},
    {"music-length", kit::raw(4)},
    {"music-crc", kit::raw(2)},
    {"tag-crc", kit::u16},  // CRC-16/ARC of the frame up to this field
}};

// The tag revision: the high four bits of the rev-method byte, 0..15.
std::int64_t revision(std::int64_t rev_method);

kit::Record parse(const kit::Buffer& frame, kit::Record record);

}  // namespace sonavik::lame
