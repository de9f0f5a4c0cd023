#include "analyser/xing.hpp"

#include <string>

#include "analyser/mpeg.hpp"
#include "kit/failure.hpp"

namespace sonavik::xing {

namespace {

constexpr std::string_view unit = "sonavik.xing";

constexpr std::string_view xing_id = "Xing";
constexpr std::string_view info_id = "Info";

kit::Value header_size(const kit::Value& header) {
  const auto* values = header.as<kit::Seq>();
  return values ? kit::Value(static_cast<std::int64_t>(values->size())) : kit::Value{};
}

}  // namespace

kit::Value offsets_at(std::int64_t version, std::int64_t num_channels) {
  if (version < 1 || version > 2 || num_channels < 1 || num_channels > 2) return {};
  return offsets[static_cast<std::size_t>(version - 1)][static_cast<std::size_t>(num_channels - 1)];
}

kit::Record parse(const kit::Buffer& frame, const kit::Record& record) {
  const auto* found = record.find_as<kit::Record>(mpeg::keys::mpeg);
  const kit::Record mpeg = found ? *found : kit::Record{};
  const kit::Value header = mpeg.get(mpeg::keys::header);
  const kit::Value version = mpeg.get(mpeg::keys::version);
  const kit::Value num_channels = mpeg.get(mpeg::keys::num_channels);
  const kit::Value frame_length = mpeg.get(mpeg::keys::frame_length);

  if (!kit::truthy(record.get(mpeg::keys::mpeg_valid))) return record;
  // A valid sync with the reserved layer code (every ADTS stream starts so)
  // leaves no frame to look into: report no tag rather than fail the run.
  if (frame_length.is_nil()) return record.put(keys::xing_tag, false);

  mpeg::check_frame_fits(frame, frame_length, kit::Place::here(unit));

  const auto* v = version.as<std::int64_t>();
  const auto* c = num_channels.as<std::int64_t>();
  const kit::Value side_info = v && c ? offsets_at(*v, *c) : kit::Value{};
  const kit::Value at = kit::num_add(header_size(header), side_info);
  const std::int64_t id_offset = *at.as<std::int64_t>();

  const kit::Record id_record = kit::read(frame, spec, id_offset);
  const std::string id = *id_record.find_as<std::string>("keyword");
  const bool is_tag = id == xing_id || id == info_id;
  kit::Record tagged = record.put(keys::xing_tag, is_tag);
  if (!is_tag) return tagged;
  return tagged.put(keys::xing, kit::Record{}.put(keys::keyword, id).put(keys::offset, id_offset));
}

}  // namespace sonavik::xing
