#include "kit/json.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "kit/document.hpp"
#include "kit/utf8.hpp"

namespace kit::json {

namespace {

constexpr std::string_view hex_digits = "0123456789abcdef";

// What each ASCII character becomes: itself, a two-character escape, or
// (for the rest of the control characters) a \u escape.
constexpr char as_itself = 1;
constexpr char as_unicode = 0;
constexpr std::array<char, 128> ascii_escapes = [] {
  std::array<char, 128> out{};
  for (std::size_t c = 0x20; c < 0x7F; ++c)
    out[c] = as_itself;
  out['"'] = '"';
  out['\\'] = '\\';
  out['/'] = '/';
  out['\b'] = 'b';
  out['\f'] = 'f';
  out['\n'] = 'n';
  out['\r'] = 'r';
  out['\t'] = 't';
  return out;
}();

void append_unit(std::string& out, char16_t unit) {
  if (unit < ascii_escapes.size()) {
    const char e = ascii_escapes[unit];
    if (e == as_itself) {
      out += static_cast<char>(unit);
      return;
    }
    if (e != as_unicode) {
      out += '\\';
      out += e;
      return;
    }
  }
  const char u[] = {'\\',
                    'u',
                    hex_digits[(unit >> 12) & 0xF],
                    hex_digits[(unit >> 8) & 0xF],
                    hex_digits[(unit >> 4) & 0xF],
                    hex_digits[unit & 0xF]};
  out.append(u, sizeof u);
}

// Characters above U+FFFF are written as their two surrogate halves.
void append_code_point(std::string& out, char32_t cp) {
  if (cp < 0x10000) {
    append_unit(out, static_cast<char16_t>(cp));
    return;
  }
  // For U+1F600, v is 0xF600, the high half 0xD800 + 0x3D = 0xD83D and the low half 0xDC00 + 0x200
  // = 0xDE00.
  const char32_t v = cp - 0x10000;
  append_unit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
  append_unit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
}

void append_quoted(std::string& out, std::string_view utf8) {
  out += '"';
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
  while (!bytes.empty()) {
    std::size_t plain = 0;
    // The scan stops at the first byte that is non-ASCII or needs an escape.
    while (plain < bytes.size() && bytes[plain] < 0x80 && ascii_escapes[bytes[plain]] == as_itself)
      ++plain;
    out.append(reinterpret_cast<const char*>(bytes.data()), plain);
    bytes = bytes.subspan(plain);
    if (bytes.empty()) break;
    // A single ASCII byte that needs escaping is handled without the UTF-8 decoder.
    if (bytes[0] < 0x80) {
      append_unit(out, bytes[0]);
      bytes = bytes.subspan(1);
      continue;
    }
    const utf8::Unit u = utf8::next(bytes);
    append_code_point(out, u.code_point);
    bytes = bytes.subspan(u.length);
  }
  out += '"';
}

void append_symbol(std::string& out, const Symbol& s) {
  append_quoted(out, s.text);
}

void append_key(std::string& out, const Name& name) {
  append_quoted(out, name.text());
}

// A key is followed by ":", and both entries and elements are separated by ", "; the breaks
// between elements fill lines.
constexpr document::Syntax syntax{
    "null", append_quoted, append_symbol, append_key, ":", ", ", ", ", pretty::Newline::fill,
};

}  // namespace

std::string quote(std::string_view utf8) {
  std::string out;
  append_quoted(out, utf8);
  return out;
}

std::string pretty(const Value& v, pretty::Settings settings) {
  return document::write(v, syntax, settings);
}

}  // namespace kit::json
