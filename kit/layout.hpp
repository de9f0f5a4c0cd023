// Fixed-capacity byte buffers and declared byte layouts read out of them:
// big-endian fields end to end, at an absolute offset.
#pragma once

#include <algorithm>  // fill, min
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>  // invalid_argument, for a field name that a layout lacks
#include <string_view>
#include <utility>  // forward

#include "kit/value.hpp"

namespace kit {

// A run of bytes of fixed capacity, zero-filled when made.
class Buffer {
 public:
  explicit Buffer(std::int64_t capacity);

  // The buffer as made and then filled from its first byte: `fill` gets the
  // bytes and returns how many it stored; the rest are 0. Each byte is
  // written once, so a full buffer costs no zero-filling.
  template <typename Fill>
  static Buffer filled(std::int64_t capacity, Fill&& fill);

  std::int64_t capacity() const { return static_cast<std::int64_t>(size_); }
  std::span<std::uint8_t> bytes() { return {bytes_.get(), size_}; }
  std::span<const std::uint8_t> bytes() const { return {bytes_.get(), size_}; }

 private:
  struct Unfilled {};
  Buffer(std::int64_t capacity, Unfilled);

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_;
};

template <typename Fill>
Buffer Buffer::filled(std::int64_t capacity, Fill&& fill) {
  Buffer b(capacity, Unfilled{});
  const std::size_t stored = std::min<std::size_t>(std::forward<Fill>(fill)(b.bytes()), b.size_);
  std::fill(b.bytes_.get() + stored, b.bytes_.get() + b.size_, std::uint8_t{0});
  return b;
}

enum class Kind { s8, u16, s32, text, raw };

struct FieldKind {
  Kind kind;
  std::int64_t width;
};

inline constexpr FieldKind s8{Kind::s8, 1};
inline constexpr FieldKind u16{Kind::u16, 2};
inline constexpr FieldKind s32{Kind::s32, 4};
// Fixed-width text: trailing zero bytes dropped, the rest decoded as UTF-8.
constexpr FieldKind text(std::int64_t n) {
  return {Kind::text, n};
}
// A copy of exactly n bytes.
constexpr FieldKind raw(std::int64_t n) {
  return {Kind::raw, n};
}

struct Field {
  std::string_view name;
  FieldKind kind;
};

constexpr std::int64_t width(std::span<const Field> fields) {
  std::int64_t w = 0;
  for (const Field& f : fields)
    w += f.kind.width;
  return w;
}
constexpr std::int64_t width(std::span<const FieldKind> kinds) {
  std::int64_t w = 0;
  for (const FieldKind& k : kinds)
    w += k.width;
  return w;
}

// One field of a record layout with its offset from the layout's start, so
// that a reader that needs a few fields reads only those.
struct Placed {
  FieldKind kind;
  std::int64_t offset;
};
// Meant for constant expressions: a name the layout lacks does not compile.
constexpr Placed field(std::span<const Field> fields, std::string_view name) {
  std::int64_t at = 0;
  for (const Field& f : fields) {
    if (f.name == name) return {f.kind, at};
    at += f.kind.width;
  }
  throw std::invalid_argument("no such field in the layout");
}

// Reads at an absolute offset; the buffer is never changed. A field outside
// the buffer raises an out-of-range failure.
Value read(const Buffer& buf, FieldKind kind, std::int64_t offset = 0);
// A raw-bytes field seen in place: the same bounds as a read, without the copy.
std::span<const std::uint8_t> bytes_at(const Buffer& buf, std::int64_t offset, std::int64_t width);
// A record layout: the fields by name, in declared order.
Record read(const Buffer& buf, std::span<const Field> fields, std::int64_t offset = 0);
// A sequence layout: the values in declared order.
Seq read(const Buffer& buf, std::span<const FieldKind> kinds, std::int64_t offset = 0);

template <std::size_t N>
Record read(const Buffer& buf, const std::array<Field, N>& fields, std::int64_t offset = 0) {
  return read(buf, std::span<const Field>(fields), offset);
}
template <std::size_t N>
Seq read(const Buffer& buf, const std::array<FieldKind, N>& kinds, std::int64_t offset = 0) {
  return read(buf, std::span<const FieldKind>(kinds), offset);
}

// The text-field rule on its own.
std::string text_field(std::span<const std::uint8_t> bytes);

}  // namespace kit
