/*
 * Reads big-endian fields out of Buffers into Values. Every field read goes through bytes_at,
 * which checks the bounds and raises out-of-range naming the width, offset and capacity. Record
 * and sequence reads lay their fields end to end, each starting where the previous one's width
 * ends. A Buffer owns a heap array: the public constructor zero-fills it, while the Unfilled one
 * leaves the bytes for filled to write.
 */
#include "kit/layout.hpp"

#include <string>

#include "kit/failure.hpp"
#include "kit/utf8.hpp"

namespace kit {

namespace {
constexpr std::string_view unit = "kit.layout";

[[noreturn]] void outside(const Buffer& buf, std::int64_t offset, std::int64_t width,
                          const Place& where) {
  throw Failure(kinds::out_of_range,
                "Field of " + std::to_string(width) + " bytes at offset " + std::to_string(offset) +
                    " lies outside a buffer of " + std::to_string(buf.capacity()) + " bytes",
                where);
}
}  // namespace

std::span<const std::uint8_t> bytes_at(const Buffer& buf, std::int64_t offset, std::int64_t width) {
  // Comparing the offset with capacity minus width avoids forming offset plus width. With capacity
  // 10, offset 8 and width 2 pass, while width 3 fails because 8 > 7.
  if (offset < 0 || width < 0 || offset > buf.capacity() - width) {
    outside(buf, offset, width, Place::here(unit));
  }
  return buf.bytes().subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(width));
}

// make_unique for an array value-initialises it, which is what zero-fills the buffer.
Buffer::Buffer(std::int64_t capacity)
    : bytes_(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(capacity))),
      size_(static_cast<std::size_t>(capacity)) {}

Buffer::Buffer(std::int64_t capacity, Unfilled)
    : bytes_(std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(capacity))),
      size_(static_cast<std::size_t>(capacity)) {}

std::string text_field(std::span<const std::uint8_t> bytes) {
  // Only trailing zeros are dropped: the bytes "ab\0c\0\0" keep "ab\0c", inner zero included.
  while (!bytes.empty() && bytes.back() == 0)
    bytes = bytes.first(bytes.size() - 1);
  return utf8::decode_lossy(bytes);
}

Value read(const Buffer& buf, FieldKind kind, std::int64_t offset) {
  const auto b = bytes_at(buf, offset, kind.width);
  switch (kind.kind) {
    case Kind::s8:
      // The cast sign-extends, so the byte 0xFF reads as -1.
      return Value(std::int64_t{static_cast<std::int8_t>(b[0])});
    case Kind::u16:
      // Bytes 0x12 0x34 give 0x1234 = 4660; a u16 field is never negative.
      return Value(std::int64_t{(b[0] << 8) | b[1]});
    case Kind::s32: {
      const std::uint32_t u = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
                              (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
      // The conversion to int32 makes 0xFFFFFFFE read as -2.
      return Value(std::int64_t{static_cast<std::int32_t>(u)});
    }
    case Kind::text:
      return Value(text_field(b));
    case Kind::raw:
      return Value(Bytes(b.begin(), b.end()));
  }
  // Every enumerator returns above, so this is reached only for a Kind value outside them.
  return Value{};
}

Record read(const Buffer& buf, std::span<const Field> fields, std::int64_t offset) {
  std::vector<Entry> entries;
  entries.reserve(fields.size());
  for (const Field& f : fields) {
    // The offset advances by each field's width; a field out of bounds raises, and no partial
    // record is returned.
    entries.emplace_back(Name(f.name), read(buf, f.kind, offset));
    offset += f.kind.width;
  }
  return Record(std::move(entries));
}

Seq read(const Buffer& buf, std::span<const FieldKind> kinds, std::int64_t offset) {
  Seq out;
  out.reserve(kinds.size());
  for (const FieldKind& k : kinds) {
    out.push_back(read(buf, k, offset));
    offset += k.width;
  }
  return out;
}

}  // namespace kit
