/*
 * Decodes UTF-8 one unit at a time through `next`, which every public function here loops over:
 * each call yields a code point, or U+FFFD for an ill-formed part, plus how many bytes it took,
 * and the caller advances by that length until the input is empty. `lead` gives a lead byte's
 * sequence length and the allowed range of its second byte, while every later continuation byte
 * must lie in 80..BF. The looping functions differ only in what they collect per unit.
 */
#include "kit/utf8.hpp"

namespace kit::utf8 {

namespace {
// Every byte below 0x80: each byte is then one character.
bool is_ascii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Bounds for the byte after the lead, from the Unicode table of well-formed
// sequences. 0xED is allowed the full 80..BF range; the surrogate it may
// then encode is replaced as a whole below.
struct Lead {
  std::size_t length;
  std::uint8_t low;
  std::uint8_t high;
};

// Bytes 80..C1 and F5..FF fall through to length 0, which `next` turns into a one-byte
// replacement; C0 and C1 could only start overlong forms.
Lead lead(std::uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}
}  // namespace

Unit next(std::span<const std::uint8_t> bytes) {
  const std::uint8_t b0 = bytes[0];
  if (b0 < 0x80) return {b0, 1};
  const Lead l = lead(b0);
  if (l.length == 0) return {replacement, 1};
  // The lead keeps its low 7 − length bits: for a three-byte lead the mask is 0xFF >> 4 = 0x0F.
  char32_t cp = b0 & (0xFF >> (l.length + 1));
  for (std::size_t i = 1; i < l.length; ++i) {
    // A cut-off or broken sequence is replaced as the i bytes read so far, so the offending byte
    // begins the next unit: E2 41 gives U+FFFD, then 'A'.
    if (i >= bytes.size()) return {replacement, i};
    const std::uint8_t b = bytes[i];
    const bool ok = i == 1 ? (b >= l.low && b <= l.high) : (b >= 0x80 && b <= 0xBF);
    if (!ok) return {replacement, i};
    cp = (cp << 6) | (b & 0x3F);
  }
  // ED A0..BF passes the second-byte test but decodes into D800..DFFF, so all three bytes become
  // one replacement.
  if (cp >= 0xD800 && cp <= 0xDFFF) return {replacement, l.length};
  return {cp, l.length};
}

std::vector<char32_t> code_points(std::span<const std::uint8_t> bytes) {
  std::vector<char32_t> out;
  while (!bytes.empty()) {
    const Unit u = next(bytes);
    out.push_back(u.code_point);
    bytes = bytes.subspan(u.length);
  }
  return out;
}

std::vector<char32_t> code_points(std::string_view text) {
  return code_points(as_bytes(text));
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string decode_lossy(std::span<const std::uint8_t> bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Unit u = next(bytes);
    append(out, u.code_point);
    bytes = bytes.subspan(u.length);
  }
  return out;
}

std::string decode_lossy(std::string_view text) {
  return decode_lossy(as_bytes(text));
}

std::vector<std::string_view> split(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t at = 0;
  while (at < text.size()) {
    // A piece keeps its raw bytes, so an ill-formed part stays as it was rather than becoming
    // U+FFFD.
    const Unit u = next(as_bytes(text.substr(at)));
    out.push_back(text.substr(at, u.length));
    at += u.length;
  }
  return out;
}

std::size_t utf16_length(std::string_view text) {
  if (is_ascii(text)) return text.size();
  std::size_t n = 0;
  auto bytes = as_bytes(text);
  while (!bytes.empty()) {
    const Unit u = next(bytes);
    // Code points above FFFF take a surrogate pair, two units.
    n += u.code_point > 0xFFFF ? 2 : 1;
    bytes = bytes.subspan(u.length);
  }
  return n;
}

}  // namespace kit::utf8
