#include "analyser/lame.hpp"

#include <algorithm>  // none_of, find
#include <array>
#include <string>

#include "analyser/mpeg.hpp"
#include "analyser/xing.hpp"
#include "kit/crc16.hpp"
#include "kit/failure.hpp"

namespace sonavik::lame {

namespace {

constexpr std::string_view unit = "sonavik.lame";

// The Xing/Info header with all its optional fields: id, flags, frame count,
// byte count, 100-byte table of contents, quality.
constexpr std::int64_t tag_behind_id = 4 + 4 + 4 + 4 + 100 + 4;

// Where tag-crc starts within the tag.
constexpr std::int64_t crc_field_offset() {
  std::int64_t at = 0;
  for (const kit::Field& f : spec) {
    if (f.name == "tag-crc") return at;
    at += f.kind.width;
  }
  return at;
}

constexpr std::string_view encoder_prefix = "LAME";
// UTF-8 of LF, CR, NEL, LINE SEPARATOR and PARAGRAPH SEPARATOR: after the
// prefix the encoder text may hold any character but these.
constexpr std::array<std::string_view, 5> line_terminators{"\n", "\r", "\xC2\x85", "\xE2\x80\xA8",
                                                           "\xE2\x80\xA9"};
constexpr std::array<std::int64_t, 3> accepted_revisions{0, 1, 15};

bool is_lame_encoder(std::string_view encoder) {
  if (!encoder.starts_with(encoder_prefix)) return false;
  const std::string_view rest = encoder.substr(encoder_prefix.size());
  // Whole UTF-8 sequences never match inside another character, so a plain
  // substring search finds exactly the terminator characters.
  return std::none_of(line_terminators.begin(), line_terminators.end(),
                      [&](std::string_view t) { return rest.find(t) != std::string_view::npos; });
}

bool is_accepted_revision(std::int64_t rev) {
  return std::find(accepted_revisions.begin(), accepted_revisions.end(), rev) !=
         accepted_revisions.end();
}

kit::Record nested(const kit::Record& record, std::string_view key) {
  const auto* found = record.find_as<kit::Record>(key);
  return found ? *found : kit::Record{};
}

}  // namespace

std::int64_t revision(std::int64_t rev_method) {
  return (rev_method & 0xFF) >> 4;
}

kit::Record parse(const kit::Buffer& frame, const kit::Record& record) {
  const kit::Value frame_length = nested(record, mpeg::keys::mpeg).get(mpeg::keys::frame_length);
  const kit::Value id_offset = nested(record, xing::keys::xing).get(xing::keys::offset);

  if (!kit::truthy(record.get(xing::keys::xing_tag))) return record;
  mpeg::check_frame_fits(frame, frame_length, kit::Place::here(unit));

  const kit::Value tag_offset = kit::num_add(id_offset, kit::Value(tag_behind_id));
  const kit::Record tag = kit::read(frame, spec, *tag_offset.as<std::int64_t>());
  const std::string encoder = *tag.find_as<std::string>("encoder");
  const std::int64_t rev = revision(*tag.find_as<std::int64_t>("rev-method"));

  const bool accepted = is_lame_encoder(encoder) && is_accepted_revision(rev);
  kit::Record judged = record.put(keys::lame_tag, accepted);
  if (!accepted) return judged;

  // The CRC covers the frame from its first byte up to the tag's own CRC
  // field, so its length follows where the tag sits in the frame.
  const kit::Value crc_end = kit::num_add(tag_offset, kit::Value(crc_field_offset()));
  const kit::Value covered = kit::read(frame, kit::raw(*crc_end.as<std::int64_t>()), 0);
  const std::int64_t crc = kit::crc16_arc(*covered.as<kit::Bytes>());
  const bool crc_valid = crc == *tag.find_as<std::int64_t>("tag-crc");

  return judged.put(keys::lame, kit::Record{}
                                    .put(keys::encoder, encoder)
                                    .put(keys::revision, rev)
                                    .put(keys::crc_valid, crc_valid));
}

}  // namespace sonavik::lame
