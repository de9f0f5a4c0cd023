// The first MPEG audio frame header: its four bytes, the three lookup tables
// and the field steps that fill the nested `mpeg` record.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "kit/failure.hpp"
#include "kit/layout.hpp"
#include "kit/value.hpp"

namespace sonavik::mpeg {

namespace keys {
inline constexpr kit::Name mpeg_valid = "mpeg-valid?";
inline constexpr kit::Name mpeg = "mpeg";
inline constexpr kit::Name header = "sonavik.mpeg/header";
inline constexpr kit::Name version = "sonavik.mpeg/version";
inline constexpr kit::Name layer = "sonavik.mpeg/layer";
inline constexpr kit::Name has_padding = "sonavik.mpeg/has-padding?";
inline constexpr kit::Name num_channels = "sonavik.mpeg/num-channels";
inline constexpr kit::Name bit_rate = "sonavik.mpeg/bit-rate";
inline constexpr kit::Name sample_rate = "sonavik.mpeg/sample-rate";
inline constexpr kit::Name num_samples = "sonavik.mpeg/num-samples";
inline constexpr kit::Name frame_length = "sonavik.mpeg/frame-length";
}  // namespace keys

// The order in which a complete nested `mpeg` record is walked.
inline constexpr std::array<kit::Name, 9> complete_order{
    keys::version,      keys::has_padding, keys::sample_rate, keys::num_channels, keys::bit_rate,
    keys::frame_length, keys::num_samples, keys::header,      keys::layer,
};

// The frame header: four signed bytes (0xFF reads -1).
inline constexpr std::array<kit::FieldKind, 4> spec{kit::s8, kit::s8, kit::s8, kit::s8};

// Version keys: 1 MPEG-1, 2 MPEG-2 (lower sampling frequencies). Layer keys:
// 1, 2, 3 for Layers I, II, III. The first row of each table level is keyed
// by the number named in its comment; a key outside a level has no entry.

// kbit/s; bit_rates[version 1..2][layer 1..4][index 0..15]
inline constexpr std::array<std::array<std::array<std::int64_t, 16>, 4>, 2> bit_rates{{
    {{
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},  // 1/I
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},     // 1/II
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},      // 1/III
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                           // 1/4
    }},
    {{
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},  // 2/I
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // 2/II
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},       // 2/III
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},                        // 2/4
    }},
}};

// Hz; sample_rates[version 1..2][index 0..3]
inline constexpr std::array<std::array<std::int64_t, 4>, 2> sample_rates{{
    {44100, 48000, 32000, 0},  // MPEG-1
    {22050, 24000, 16000, 0},  // MPEG-2
}};

// samples_per_frame[version 1..2][layer 0..3]
inline constexpr std::array<std::array<std::int64_t, 4>, 2> samples_per_frame{{
    {0, 384, 1152, 1152},  // MPEG-1
    {0, 384, 1152, 576},   // MPEG-2
}};

// Table lookups by key; Nil when a key has no entry.
kit::Value bit_rate_at(std::int64_t version, std::int64_t layer, std::int64_t index);
kit::Value sample_rate_at(std::int64_t version, std::int64_t index);
kit::Value samples_per_frame_at(std::int64_t version, std::int64_t layer);

// Header operations on the four header values.
bool is_valid(const kit::Seq& header);
std::int64_t version(const kit::Seq& header);  // 1, 2, or 0 for the other codes
std::int64_t layer(const kit::Seq& header);    // 1, 2, 3, or 0 for the reserved code

// Field steps: each returns the result record with one field set in `mpeg`.
// A record passed as an rvalue is changed in place.
kit::Record has_padding(kit::Record mpeg_parsed);
kit::Record num_channels(kit::Record mpeg_parsed);
kit::Record bit_rate(kit::Record mpeg_parsed);
kit::Record sample_rate(kit::Record mpeg_parsed);
kit::Record num_samples(kit::Record mpeg_parsed);
kit::Record frame_length(kit::Record mpeg_parsed);

kit::Record parse(const kit::Buffer& frame, kit::Record record);

// Asserts that the buffer holds a whole frame of `frame_length` bytes (a
// double, or the integer 0); no frame length (nullptr) raises a missing-value
// failure. A failed check is raised from the caller's place in unit `raised_in`.
void check_frame_fits(const kit::Buffer& frame, const kit::Value* frame_length,
                      std::string_view raised_in, const char* file = __builtin_FILE(),
                      const char* operation = __builtin_FUNCTION(), int line = __builtin_LINE());

}  // namespace sonavik::mpeg
