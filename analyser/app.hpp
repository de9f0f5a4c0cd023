#pragma once

#include <cstdint>
#include <string>

#include "kit/value.hpp"

namespace sonavik::app {

inline constexpr std::int64_t id3v2_header_size = 10;
inline constexpr std::int64_t max_frame_size = 2881;

// Reads the two buffers of `file` and runs the decoders over them; returns the
// result record with its top-level keys sorted by name.
kit::Record parse(const std::string& file);

}  // namespace sonavik::app
