/*
 * Writes EDN by handing document::write a Syntax. That Syntax uses nil, bare symbol text, keyword
 * keys and a quoting function. The quoting function decodes the UTF-8 input one code point at a
 * time. It escapes the seven characters in the table with backslashes and re-encodes every other
 * code point as UTF-8.
 */
#include "kit/edn.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "kit/document.hpp"
#include "kit/utf8.hpp"

namespace kit::edn {

namespace {

struct Escape {
  char c;
  std::string_view text;
};

constexpr std::array<Escape, 7> escapes{{
    {'\n', "\\n"},
    {'\t', "\\t"},
    {'\r', "\\r"},
    {'"', "\\\""},
    {'\\', "\\\\"},
    {'\f', "\\f"},
    {'\b', "\\b"},
}};

// A linear search over the seven entries; a tab, for example, becomes a backslash followed by t.
void append_code_point(std::string& out, char32_t cp) {
  for (const Escape& e : escapes) {
    if (static_cast<char32_t>(e.c) == cp) {
      out += e.text;
      return;
    }
  }
  utf8::append(out, cp);
}

void append_quoted(std::string& out, std::string_view utf8) {
  out += '"';
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
  while (!bytes.empty()) {
    const utf8::Unit u = utf8::next(bytes);
    bytes = bytes.subspan(u.length);
    append_code_point(out, u.code_point);
  }
  out += '"';
}

// A qualified name with unit "a" and text "b" gives ":a/b"; an unqualified one gives only ":b".
void append_key(std::string& out, const Name& name) {
  out += ':';
  if (name.qualified()) {
    out += name.unit();
    out += '/';
  }
  out += name.text();
}

void append_bare(std::string& out, const Symbol& s) {
  out += s.text;
}

// Entries are separated by ", ", elements by " ", and a key is followed by one space; every break
// is linear.
constexpr document::Syntax syntax{
    "nil", append_quoted, append_bare, append_key, " ", ", ", " ", pretty::Newline::linear,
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

}  // namespace kit::edn
