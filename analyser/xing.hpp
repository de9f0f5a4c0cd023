// The Xing/Info id behind the side information of the first frame.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/layout.hpp"
#include "kit/value.hpp"

namespace sonavik::xing {

namespace keys {
inline constexpr kit::Name xing_tag = "xing-tag?";
inline constexpr kit::Name xing = "xing";
inline constexpr kit::Name keyword = "sonavik.xing/keyword";
inline constexpr kit::Name offset = "sonavik.xing/offset";
}  // namespace keys

inline constexpr std::array<kit::Field, 1> spec{{{"keyword", kit::text(4)}}};

// Side-information bytes; offsets[version 1..2][num-channels 1..2].
inline constexpr std::array<std::array<std::int64_t, 2>, 2> offsets{{
    {17, 32},  // MPEG-1: mono, other modes
    {9, 17},   // MPEG-2: mono, other modes
}};

// The side-information size; Nil when the table has no entry.
kit::Value offsets_at(std::int64_t version, std::int64_t num_channels);

kit::Record parse(const kit::Buffer& frame, kit::Record record);

}  // namespace sonavik::xing
