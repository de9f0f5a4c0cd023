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

// The three fields the decoder uses; it reads no other.
constexpr kit::Placed encoder_field = kit::field(spec, "encoder");
constexpr kit::Placed rev_method_field = kit::field(spec, "rev-method");
constexpr kit::Placed tag_crc_field = kit::field(spec, "tag-crc");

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

const kit::Value* nested_find(const kit::Record& record, const kit::Name& key,
                              const kit::Name& field) {
  const auto* found = record.find_as<kit::Record>(key);
  return found ? found->find(field) : nullptr;
}

kit::Value read_field(const kit::Buffer& frame, const kit::Placed& field, std::int64_t tag_offset) {
  return kit::read(frame, field.kind, tag_offset + field.offset);
}

}  // namespace

std::int64_t revision(std::int64_t rev_method) {
  return (rev_method & 0xFF) >> 4;
}

kit::Record parse(const kit::Buffer& frame, kit::Record record) {
  if (!record.flag(xing::keys::xing_tag)) return record;
  mpeg::check_frame_fits(frame, nested_find(record, mpeg::keys::mpeg, mpeg::keys::frame_length),
                         unit);

  const kit::Value none;
  const kit::Value* id_offset = nested_find(record, xing::keys::xing, xing::keys::offset);
  const kit::Value at = kit::num_add(id_offset ? *id_offset : none, kit::Value(tag_behind_id));
  const std::int64_t tag_offset = *at.as<std::int64_t>();
  // The tag is read as a whole or not at all, though only three fields count.
  (void)kit::bytes_at(frame, tag_offset, kit::width(spec));
  kit::Value encoder = read_field(frame, encoder_field, tag_offset);
  const std::int64_t rev =
      revision(*read_field(frame, rev_method_field, tag_offset).as<std::int64_t>());

  const bool accepted = is_lame_encoder(*encoder.as<std::string>()) && is_accepted_revision(rev);
  record = std::move(record).put(keys::lame_tag, accepted);
  if (!accepted) return record;

  // The CRC covers the frame from its first byte up to the tag's own CRC
  // field, so its length follows where the tag sits in the frame.
  const std::int64_t crc_at = tag_offset + tag_crc_field.offset;
  const std::int64_t crc = kit::crc16_arc(kit::bytes_at(frame, 0, crc_at));
  const bool crc_valid = crc == *read_field(frame, tag_crc_field, tag_offset).as<std::int64_t>();

  return std::move(record).put(keys::lame, kit::Record{}
                                               .put(keys::encoder, std::move(encoder))
                                               .put(keys::revision, rev)
                                               .put(keys::crc_valid, crc_valid));
}

}  // namespace sonavik::lame
