// The file reader: two reads at fixed places, then the decoders in order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>  // move

#include "analyser/fs.hpp"
#include "kit/failure.hpp"
#include "kit/io.hpp"
#include "kit/layout.hpp"
#include "kit/value.hpp"

namespace sonavik::app {

inline constexpr std::int64_t id3v2_header_size = 10;
inline constexpr std::int64_t max_frame_size = 2881;

// Reads the two buffers of `file` and runs the decoders over them; returns the
// result record with its top-level keys sorted by name.
kit::Record parse(const std::string& file);

namespace detail {

std::int64_t frame_offset(const kit::Record& tag);

// The reader with its decoders passed in, so that what it reads and how it
// closes can be watched without real MP3 data. `measure` turns the header
// buffer into the first record; `decode` takes the frame buffer and that
// record and returns the last one.
template <typename Measure, typename Decode>
kit::Record read_with(const std::string& file, Measure&& measure, Decode&& decode) {
  return fs::with_open_sync([&] { return kit::io::File::open_read(file); },
                            [&](kit::io::File& in) {
                              kit::Buffer header(id3v2_header_size);
                              in.read(header.bytes());
                              kit::Record tag = measure(header);
                              kit::Buffer frame(max_frame_size);
                              in.read_at(frame.bytes(), frame_offset(tag));
                              return decode(frame, std::move(tag)).sorted();
                            });
}

}  // namespace detail

}  // namespace sonavik::app
