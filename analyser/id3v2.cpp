#include "analyser/id3v2.hpp"

namespace sonavik::id3v2 {

namespace {

// The value under `key` if it is a T; nullptr otherwise. Points into the
// record, which must outlive the result.
template <typename T>
const T* field_as(const kit::Record& r, std::string_view key) {
  const kit::Value* v = r.find(key);
  return v ? v->as<T>() : nullptr;
}

constexpr std::string_view identifier = "ID3";
constexpr std::int64_t header_length = 10;
constexpr std::int64_t footer_length = 10;
constexpr std::int64_t footer_flag_bit = 5;  // mask 0x10 of the flags byte

std::int64_t integer(const kit::Record& r, std::string_view field) {
  const auto* v = field_as<std::int64_t>(r, field);
  return v ? *v : 0;
}

}  // namespace

std::int64_t unsynchsafe(std::int64_t ss) {
  std::int64_t out = ss & 0x7F000000;
  for (std::int64_t mask = 0x007F0000; mask != 0; mask >>= 8) {
    out = (out >> 1) | (ss & mask);
  }
  return out;
}

bool is_kth_bit_set(std::int64_t n, std::int64_t k) {
  if (k < 1 || k > 64) return false;
  // Built unsigned so that k = 64 yields the sign bit without a signed overflow.
  const auto mask = static_cast<std::int64_t>(std::uint64_t{1} << (k - 1));
  return (n & mask) > 0;
}

std::int64_t offset(const kit::Record& maybe_id3v2) {
  const auto* begin = field_as<std::string>(maybe_id3v2, "id3v2-begin");
  if (begin == nullptr || *begin != identifier) return 0;
  const std::int64_t size = unsynchsafe(integer(maybe_id3v2, "synchsafe"));
  const bool has_footer = is_kth_bit_set(integer(maybe_id3v2, "byte-5"), footer_flag_bit);
  return header_length + size + (has_footer ? footer_length : 0);
}

kit::Record parse(const kit::Buffer& buf) {
  return kit::Record{}.put(keys::id3v2_offset, offset(kit::read(buf, spec)));
}

}  // namespace sonavik::id3v2
