#pragma once

#include <array>
#include <cstdint>

#include "kit/layout.hpp"
#include "kit/value.hpp"

namespace sonavik::id3v2 {

// The ten bytes of an ID3v2 tag header.
inline constexpr std::array<kit::Field, 5> spec{{
    {"id3v2-begin", kit::text(3)},
    {"byte-3", kit::s8},     // major version
    {"byte-4", kit::s8},     // revision
    {"byte-5", kit::s8},     // flags; bit 4 is the footer flag
    {"synchsafe", kit::s32}, // tag size, four groups of 7 bits
}};

// Starts the result record: it holds `id3v2-offset` only.
kit::Record parse(const kit::Buffer& buf);
std::int64_t offset(const kit::Record& maybe_id3v2);
std::int64_t unsynchsafe(std::int64_t ss);
bool is_kth_bit_set(std::int64_t n, std::int64_t k);

}  // namespace sonavik::id3v2
