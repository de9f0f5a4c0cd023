/*
 * Decodes the MPEG audio frame header and derives its padding, channels, bit rate, sample rate,
 * samples per frame and frame length. parse reads the header and stores mpeg-valid?. For a valid
 * header it nests the raw bytes, the version and the layer under the mpeg key. When both version
 * and layer are known, six steps each read fields stored earlier and add one, so their order
 * matters. Table lookups return an empty value for an index outside the table.
 */
#include "analyser/mpeg.hpp"

#include <string>
#include <utility>

#include "kit/failure.hpp"

namespace sonavik::mpeg {

namespace {

constexpr std::string_view unit = "sonavik.mpeg";

constexpr std::int64_t first_version = 1;
constexpr std::int64_t first_layer = 1;

// The entry of `table` under `key`, whose first entry is keyed `first`;
// nullptr when the key has no entry.
template <typename T, std::size_t N>
constexpr const T* entry(const std::array<T, N>& table, std::int64_t key, std::int64_t first) {
  // Example: key 2 with first 1 gives index 1; key 0 gives -1 and nullptr, as does any key at or
  // past first + N.
  const std::int64_t i = key - first;
  return i >= 0 && i < static_cast<std::int64_t>(N) ? &table[static_cast<std::size_t>(i)] : nullptr;
}

[[noreturn]] void missing(const std::string& what) {
  throw kit::Failure(kit::kinds::missing_value, what, kit::Place::here(unit));
}

// Header values are signed bytes widened to 64 bits; every mask below keeps
// only bits inside the byte, so a field reads as if the byte were unsigned.
std::int64_t byte(const kit::Seq& header, std::size_t i) {
  // A short header or a non-integer element becomes a missing-value failure instead of an
  // out-of-range read.
  const std::int64_t* b = i < header.size() ? header[i].as<std::int64_t>() : nullptr;
  if (b == nullptr) missing("Frame header has no byte " + std::to_string(i));
  return *b;
}

const kit::Record& nested(const kit::Record& record) {
  const auto* mpeg = record.find_as<kit::Record>(keys::mpeg);
  if (mpeg == nullptr) missing("No mpeg record");
  return *mpeg;
}

const kit::Seq& header_of(const kit::Record& mpeg) {
  const auto* header = mpeg.find_as<kit::Seq>(keys::header);
  if (header == nullptr) missing("No frame header in the mpeg record");
  return *header;
}

std::int64_t integer(const kit::Record& mpeg, const kit::Name& key) {
  const auto* v = mpeg.find_as<std::int64_t>(key);
  if (v == nullptr) missing("No integer " + std::string(key.full()) + " in the mpeg record");
  return *v;
}

bool flag(const kit::Record& mpeg, const kit::Name& key) {
  const auto* v = mpeg.find_as<bool>(key);
  if (v == nullptr) missing("No flag " + std::string(key.full()) + " in the mpeg record");
  return *v;
}

// Header, version and layer plus the six step fields make the nine, so only the last step,
// frame_length, triggers the reordering.
kit::Record with_field(kit::Record record, const kit::Name& field, kit::Value value) {
  const std::array<kit::Name, 2> path{keys::mpeg, field};
  kit::Record out = std::move(record).put_in(path, std::move(value));
  // Once all nine fields are in, the record walks in its fixed order.
  if (nested(out).size() != complete_order.size()) return out;
  return std::move(out).update(
      keys::mpeg, [](kit::Record mpeg) { return std::move(mpeg).reordered(complete_order); });
}

}  // namespace

// Three nested lookups, each yielding an empty value when out of range: version counted from 1,
// layer from 1, index from 0.
kit::Value bit_rate_at(std::int64_t version, std::int64_t layer, std::int64_t index) {
  const auto* by_layer = entry(bit_rates, version, first_version);
  const auto* by_index = by_layer ? entry(*by_layer, layer, first_layer) : nullptr;
  const auto* kbps = by_index ? entry(*by_index, index, 0) : nullptr;
  return kbps ? kit::Value(*kbps) : kit::Value{};
}

kit::Value sample_rate_at(std::int64_t version, std::int64_t index) {
  const auto* by_index = entry(sample_rates, version, first_version);
  const auto* hz = by_index ? entry(*by_index, index, 0) : nullptr;
  return hz ? kit::Value(*hz) : kit::Value{};
}

// Here the layer is counted from 0, unlike in bit_rate_at.
kit::Value samples_per_frame_at(std::int64_t version, std::int64_t layer) {
  const auto* by_layer = entry(samples_per_frame, version, first_version);
  const auto* n = by_layer ? entry(*by_layer, layer, 0) : nullptr;
  return n ? kit::Value(*n) : kit::Value{};
}

bool is_valid(const kit::Seq& header) {
  // b0: SSSS SSSS  b1: SSSS VLLP  twelve sync bits
  const std::int64_t sync = ((byte(header, 0) & 0xFF) << 8) | (byte(header, 1) & 0xF0);
  return sync == 0xFFF0;
}

std::int64_t version(const kit::Seq& header) {
  // b1: SSSV VLLP  version code 11 = MPEG-1, 10 = MPEG-2
  switch ((byte(header, 1) >> 3) & 3) {
    case 3:
      return 1;
    case 2:
      return 2;
    default:
      return 0;
  }
}

std::int64_t layer(const kit::Seq& header) {
  // b1: SSSV VLLP  layer code 11 = I, 10 = II, 01 = III, 00 reserved
  const std::int64_t code = (byte(header, 1) >> 1) & 3;
  // Maps codes 3, 2, 1 to layers 1, 2, 3; with 0xFB the code is (0xFB >> 1) & 3 = 1, which is
  // layer 3.
  return code == 0 ? 0 : 4 - code;
}

kit::Record has_padding(kit::Record mpeg_parsed) {
  // b2: BBBB RRPX  bit-rate index, sample-rate index, padding
  const std::int64_t b2 = byte(header_of(nested(mpeg_parsed)), 2);
  return with_field(std::move(mpeg_parsed), keys::has_padding, (b2 & 2) != 0);
}

kit::Record num_channels(kit::Record mpeg_parsed) {
  // b3: MMxx xxxx  channel mode; 3 is single channel
  const std::int64_t mode = (byte(header_of(nested(mpeg_parsed)), 3) >> 6) & 3;
  return with_field(std::move(mpeg_parsed), keys::num_channels, std::int64_t{mode == 3 ? 1 : 2});
}

kit::Record bit_rate(kit::Record mpeg_parsed) {
  const kit::Record& mpeg = nested(mpeg_parsed);
  // The index is the high four bits of byte 2, and version and layer must already be stored.
  const std::int64_t index = (byte(header_of(mpeg), 2) >> 4) & 0xF;
  const std::int64_t v = integer(mpeg, keys::version);
  const std::int64_t l = integer(mpeg, keys::layer);
  const kit::Value found = bit_rate_at(v, l, index);
  const auto* kbps = found.as<std::int64_t>();
  if (kbps == nullptr) {
    // Also reached when version, layer or index fall outside the tables, since bit_rate_at then
    // returns an empty value.
    missing("No bit rate for version " + std::to_string(v) + ", layer " + std::to_string(l));
  }
  return with_field(std::move(mpeg_parsed), keys::bit_rate, *kbps * 1000);
}

kit::Record sample_rate(kit::Record mpeg_parsed) {
  const kit::Record& mpeg = nested(mpeg_parsed);
  const std::int64_t index = (byte(header_of(mpeg), 2) >> 2) & 3;
  // An index without a table entry stores an empty value, which the integer read in frame_length
  // then rejects.
  kit::Value hz = sample_rate_at(integer(mpeg, keys::version), index);
  return with_field(std::move(mpeg_parsed), keys::sample_rate, std::move(hz));
}

kit::Record num_samples(kit::Record mpeg_parsed) {
  const kit::Record& mpeg = nested(mpeg_parsed);
  kit::Value n = samples_per_frame_at(integer(mpeg, keys::version), integer(mpeg, keys::layer));
  return with_field(std::move(mpeg_parsed), keys::num_samples, std::move(n));
}

kit::Record frame_length(kit::Record mpeg_parsed) {
  const kit::Record& mpeg = nested(mpeg_parsed);
  const std::int64_t s = integer(mpeg, keys::sample_rate);
  // A reserved sample rate leaves no length to compute; the integer 0 marks it.
  if (s == 0) return with_field(std::move(mpeg_parsed), keys::frame_length, std::int64_t{0});
  const std::int64_t p = flag(mpeg, keys::has_padding) ? 1 : 0;
  const std::int64_t b = integer(mpeg, keys::bit_rate);
  const std::int64_t n = integer(mpeg, keys::num_samples);
  // Layer I counts in four-byte slots, so its padding is four bytes.
  const std::int64_t bytes =
      integer(mpeg, keys::layer) == 1 ? 4 * ((12 * b) / s + p) : (b * n) / (8 * s) + p;
  // Stored as a double, unlike the integer 0 of the reserved case; check_frame_fits formats either
  // type.
  return with_field(std::move(mpeg_parsed), keys::frame_length, static_cast<double>(bytes));
}

void check_frame_fits(const kit::Buffer& frame, const kit::Value* frame_length,
                      std::string_view raised_in, const char* file, const char* operation,
                      int line) {
  const kit::Value none;
  const kit::Value& length = frame_length ? *frame_length : none;
  // Returns unless the capacity is below the length, so the message is built only on failure.
  if (!kit::num_less(kit::Value(frame.capacity()), length)) return;
  const auto* d = length.as<double>();
  kit::assertion_failed(
      "Buffer size " + std::to_string(frame.capacity()) + " insufficient for frame length " +
          (d ? kit::double_text(*d) : std::to_string(*length.as<std::int64_t>())),
      "frame.capacity() >= frame_length", kit::Place::here(raised_in, file, operation, line));
}

kit::Record parse(const kit::Buffer& frame, kit::Record record) {
  constexpr std::int64_t header_length = kit::width(spec);
  if (frame.capacity() < header_length) {
    kit::assertion_failed("Buffer size " + std::to_string(frame.capacity()) +
                              " insufficient for frame header length " +
                              std::to_string(header_length),
                          "frame.capacity() >= header_length", kit::Place::here(unit));
  }

  kit::Seq header = kit::read(frame, spec);
  const bool valid = is_valid(header);
  record = std::move(record).put(keys::mpeg_valid, valid);
  // An invalid sync stores only mpeg-valid? false and no mpeg record.
  if (!valid) return record;

  const std::int64_t v = version(header);
  const std::int64_t l = layer(header);
  kit::Record mpeg = kit::Record{}.put(keys::header, std::move(header));
  record =
      std::move(record).put(keys::mpeg, std::move(mpeg).put(keys::version, v).put(keys::layer, l));
  // The reserved layer code leaves nothing to look up.
  if (v <= 0 || l <= 0) return record;

  // Order matters: bit_rate needs the version and layer, and frame_length needs the padding, bit
  // rate, sample rate and sample count.
  constexpr std::array steps{&has_padding, &num_channels, &bit_rate,
                             &sample_rate, &num_samples,  &frame_length};
  for (const auto step : steps)
    record = step(std::move(record));
  return record;
}

}  // namespace sonavik::mpeg
