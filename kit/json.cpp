#include "kit/json.hpp"

#include <array>
#include <string>

#include "kit/document.hpp"
#include "kit/utf8.hpp"

namespace kit::json {

namespace {

struct Escape {
  char16_t unit;
  std::string_view text;
};

constexpr std::array<Escape, 8> escapes{{
    {u'"', "\\\""},
    {u'\\', "\\\\"},
    {u'/', "\\/"},
    {u'\b', "\\b"},
    {u'\f', "\\f"},
    {u'\n', "\\n"},
    {u'\r', "\\r"},
    {u'\t', "\\t"},
}};

constexpr std::string_view hex_digits = "0123456789abcdef";

void append_unit(std::string& out, char16_t unit) {
  for (const Escape& e : escapes) {
    if (e.unit == unit) {
      out += e.text;
      return;
    }
  }
  if (unit >= 0x20 && unit <= 0x7E) {
    out += static_cast<char>(unit);
    return;
  }
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4)
    out += hex_digits[(unit >> shift) & 0xF];
}

// Characters above U+FFFF are written as their two surrogate halves.
void append_code_point(std::string& out, char32_t cp) {
  if (cp < 0x10000) {
    append_unit(out, static_cast<char16_t>(cp));
    return;
  }
  const char32_t v = cp - 0x10000;
  append_unit(out, static_cast<char16_t>(0xD800 + (v >> 10)));
  append_unit(out, static_cast<char16_t>(0xDC00 + (v & 0x3FF)));
}

std::string json_symbol(const Symbol& s) {
  return quote(s.text);
}

std::string json_key(const Name& name) {
  return quote(name.text);
}

constexpr document::Syntax syntax{
    "null", quote, json_symbol, json_key, ":", ", ", ", ", pretty::Newline::fill,
};

}  // namespace

std::string quote(std::string_view utf8) {
  std::string out = "\"";
  for (char32_t cp : utf8::code_points(utf8))
    append_code_point(out, cp);
  out += '"';
  return out;
}

std::string pretty(const Value& v, pretty::Settings settings) {
  return document::write(v, syntax, settings);
}

}  // namespace kit::json
