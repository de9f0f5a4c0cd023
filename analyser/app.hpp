// The file reader: two reads at fixed places, then the decoders in order.
#pragma once

#include <cstdint>
#include <span>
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

// Everything after the open, with the two reads and the decoders passed in.
// `fill_header(bytes)` stores the file's first bytes into the header buffer
// and `fill_frame(bytes, offset)` those from `offset` on into the frame
// buffer; each returns how many it stored, and the bytes behind them are
// zero, as after a short read. `measure` turns the header buffer into the
// first record; `decode` takes the frame buffer and that record and returns
// the last one.
template <typename FillHeader, typename FillFrame, typename Measure, typename Decode>
kit::Record analyse_with(FillHeader&& fill_header, FillFrame&& fill_frame, Measure&& measure,
                         Decode&& decode) {
  const kit::Buffer header = kit::Buffer::filled(id3v2_header_size, fill_header);
  kit::Record tag = measure(header);
  const std::int64_t offset = frame_offset(tag);
  const kit::Buffer frame = kit::Buffer::filled(
      max_frame_size, [&](std::span<std::uint8_t> bytes) { return fill_frame(bytes, offset); });
  return decode(frame, std::move(tag)).sorted();
}

// The reader with its decoders passed in, so that what it reads and how it
// closes can be watched without real MP3 data: one read at the start, one
// read at the tag's end.
template <typename Measure, typename Decode>
kit::Record read_with(const std::string& file, Measure&& measure, Decode&& decode) {
  return fs::with_open_sync([&] { return kit::io::File::open_read(file); },
                            [&](kit::io::File& in) {
                              return analyse_with(
                                  [&](std::span<std::uint8_t> bytes) { return in.read(bytes); },
                                  [&](std::span<std::uint8_t> bytes, std::int64_t offset) {
                                    return in.read_at(bytes, offset);
                                  },
                                  measure, decode);
                            });
}

// The decoders that `parse` runs, in its order, for `analyse_with`.
kit::Record measure(const kit::Buffer& header);
kit::Record decode(const kit::Buffer& frame, kit::Record tag);

// The analysis of `parse` over buffers that the two fills provide instead of
// a file's reads: for running it on bytes held in memory.
template <typename FillHeader, typename FillFrame>
kit::Record analyse(FillHeader&& fill_header, FillFrame&& fill_frame) {
  return analyse_with(fill_header, fill_frame, measure, decode);
}

}  // namespace detail

}  // namespace sonavik::app
