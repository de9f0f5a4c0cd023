#include "kit/edn.hpp"

#include <array>
#include <string>

#include "kit/document.hpp"
#include "kit/utf8.hpp"

namespace kit::edn {

namespace {

struct Escape {
  char32_t code_point;
  std::string_view text;
};

constexpr std::array<Escape, 7> escapes{{
    {U'\n', "\\n"},
    {U'\t', "\\t"},
    {U'\r', "\\r"},
    {U'"', "\\\""},
    {U'\\', "\\\\"},
    {U'\f', "\\f"},
    {U'\b', "\\b"},
}};

void append_code_point(std::string& out, char32_t cp) {
  for (const Escape& e : escapes) {
    if (e.code_point == cp) {
      out += e.text;
      return;
    }
  }
  utf8::append(out, cp);
}

std::string key(const Name& name) {
  std::string k(1, ':');
  if (name.qualified()) {
    k += name.unit;
    k += '/';
  }
  k += name.text;
  return k;
}

std::string bare(const Symbol& s) {
  return s.text;
}

constexpr document::Syntax syntax{
    "nil", quote, bare, key, " ", ", ", " ", pretty::Newline::linear,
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

}  // namespace kit::edn
