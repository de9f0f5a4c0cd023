// The ID3v2 tag header at the start of the file: how far the first frame lies.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/layout.hpp"
#include "kit/value.hpp"

namespace sonavik::id3v2 {

namespace keys {
inline constexpr kit::Name id3v2_offset = "id3v2-offset";
}  // namespace keys

// The ten bytes of an ID3v2 tag header.
inline constexpr std::array<kit::Field, 5> spec{{
    {"id3v2-begin", kit::text(3)},
    {"byte-3", kit::s8},      // major version
    {"byte-4", kit::s8},      // revision
    {"byte-5", kit::s8},      // flags; bit 4 is the footer flag
    {"synchsafe", kit::s32},  // tag size, four groups of 7 bits
}};

// Starts the result record: it holds `id3v2-offset` only.
kit::Record parse(const kit::Buffer& buf);
// The tag's whole length (header, body and footer), 0 without a tag.
std::int64_t offset(const kit::Record& maybe_id3v2);
// The 28-bit value of a synchsafe integer; bit 7 of each byte is dropped.
std::int64_t unsynchsafe(std::int64_t ss);
// Bit `k`, counted from 1 at the least significant bit; false for k outside 1..64.
bool is_kth_bit_set(std::int64_t n, std::int64_t k);

}  // namespace sonavik::id3v2
