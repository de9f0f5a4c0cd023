#include "kit/json.hpp"

#include <array>
#include <string>  // to_string
#include <variant>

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

// Turns a value into layout operations; the printer decides the lines.
struct Writer {
  pretty::Printer& p;

  void write(const Value& v) { std::visit(*this, v.variant()); }

  void operator()(Nil) { p.text("null"); }
  void operator()(bool b) { p.text(b ? "true" : "false"); }
  void operator()(std::int64_t i) { p.text(std::to_string(i)); }
  void operator()(double d) { p.text(double_text(d)); }
  void operator()(const std::string& s) { p.text(quote(s)); }
  void operator()(const Symbol& s) { p.text(quote(s.text)); }

  void operator()(const Seq& seq) {
    array(seq.size(), [&](std::size_t i) { write(seq[i]); });
  }
  void operator()(const Bytes& bytes) {
    array(bytes.size(), [&](std::size_t i) { p.text(std::to_string(bytes[i])); });
  }

  void operator()(const Record& r) {
    p.begin("{", "}");
    const auto& entries = r.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) separator(pretty::Newline::linear);
      p.begin("", "");
      p.text(quote(entries[i].name.text));
      p.text(":");
      p.newline(pretty::Newline::linear);
      write(entries[i].value);
      p.end();
    }
    p.end();
  }

  template <typename Element>
  void array(std::size_t size, Element element) {
    p.begin("[", "]");
    for (std::size_t i = 0; i < size; ++i) {
      if (i > 0) separator(pretty::Newline::fill);
      element(i);
    }
    p.end();
  }

  // The space stays pending, so a line never ends with it.
  void separator(pretty::Newline kind) {
    p.text(", ");
    p.newline(kind);
  }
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
  pretty::Printer printer(settings);
  Writer{printer}.write(v);
  return printer.finish();
}

}  // namespace kit::json
