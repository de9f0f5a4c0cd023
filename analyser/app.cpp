/*
 * Connects the tag decoder and the frame decoders to the generic reader. The tag record gives the
 * offset where the first frame starts. MPEG, Xing and LAME then each extend the record that the
 * previous one returned.
 */
#include "analyser/app.hpp"

#include "analyser/id3v2.hpp"
#include "analyser/lame.hpp"
#include "analyser/mpeg.hpp"
#include "analyser/xing.hpp"

namespace sonavik::app {

std::int64_t detail::frame_offset(const kit::Record& tag) {
  // A tag record without the offset fails as missing-value; it is not read as offset zero.
  if (const auto* n = tag.find_as<std::int64_t>(id3v2::keys::id3v2_offset)) return *n;
  throw kit::Failure(kit::kinds::missing_value, "The tag decoder gave no id3v2-offset",
                     kit::Place::here("sonavik.app"));
}

kit::Record detail::measure(const kit::Buffer& header) {
  return id3v2::parse(header);
}

kit::Record detail::decode(const kit::Buffer& frame, kit::Record tag) {
  // Innermost runs first: mpeg, then xing, then lame.
  return lame::parse(frame, xing::parse(frame, mpeg::parse(frame, std::move(tag))));
}

kit::Record parse(const std::string& file) {
  return detail::read_with(file, detail::measure, detail::decode);
}

}  // namespace sonavik::app
