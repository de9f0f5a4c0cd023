/*
 * Finds the Xing or Info id in the first frame. parse reads the nested mpeg record that the mpeg
 * field steps filled, skips the header values and the side information (looked up by version and
 * channel count), and reads four bytes of text there. It returns at once unless mpeg-valid? is set
 * and needs a frame length in that record. Unless the frame-fit check raises, it sets xing-tag?,
 * and it adds the xing record only when the text matches.
 */
#include "analyser/xing.hpp"

#include <string>

#include "analyser/mpeg.hpp"
#include "kit/failure.hpp"

namespace sonavik::xing {

namespace {

constexpr std::string_view unit = "sonavik.xing";

constexpr std::string_view xing_id = "Xing";
constexpr std::string_view info_id = "Info";

constexpr kit::Placed keyword_field = kit::field(spec, "keyword");

kit::Value header_size(const kit::Value* header) {
  const auto* values = header ? header->as<kit::Seq>() : nullptr;
  return values ? kit::Value(static_cast<std::int64_t>(values->size())) : kit::Value{};
}

}  // namespace

kit::Value offsets_at(std::int64_t version, std::int64_t num_channels) {
  // Keys outside 1..2 have no row, so Nil is returned instead of indexing past the table.
  if (version < 1 || version > 2 || num_channels < 1 || num_channels > 2) return {};
  return offsets[static_cast<std::size_t>(version - 1)][static_cast<std::size_t>(num_channels - 1)];
}

kit::Record parse(const kit::Buffer& frame, kit::Record record) {
  if (!record.flag(mpeg::keys::mpeg_valid)) return record;
  const kit::Record none;
  const auto* found = record.find_as<kit::Record>(mpeg::keys::mpeg);
  const kit::Record& mpeg = found ? *found : none;
  const kit::Value* frame_length = mpeg.find(mpeg::keys::frame_length);
  // A valid sync with the reserved layer code (every ADTS stream starts so)
  // leaves no frame to look into: report no tag rather than fail the run.
  if (frame_length == nullptr || frame_length->is_nil()) {
    return std::move(record).put(keys::xing_tag, false);
  }

  // Raises from this unit when the buffer is shorter than the frame, before any read at the
  // computed offset.
  mpeg::check_frame_fits(frame, frame_length, unit);

  const auto* v = mpeg.find_as<std::int64_t>(mpeg::keys::version);
  const auto* c = mpeg.find_as<std::int64_t>(mpeg::keys::num_channels);
  // Example: version 1 with 2 channels gives 32, so a four-value header puts the id at byte 36.
  const kit::Value side_info = v && c ? offsets_at(*v, *c) : kit::Value{};
  const kit::Value at = kit::num_add(header_size(mpeg.find(mpeg::keys::header)), side_info);
  const std::int64_t id_offset = *at.as<std::int64_t>();

  kit::Value id = kit::read(frame, keyword_field.kind, id_offset + keyword_field.offset);
  const std::string& text = *id.as<std::string>();
  // Either id counts as a tag; only then are keyword and offset recorded.
  const bool is_tag = text == xing_id || text == info_id;
  record = std::move(record).put(keys::xing_tag, is_tag);
  if (!is_tag) return record;
  return std::move(record).put(
      keys::xing, kit::Record{}.put(keys::keyword, std::move(id)).put(keys::offset, id_offset));
}

}  // namespace sonavik::xing
