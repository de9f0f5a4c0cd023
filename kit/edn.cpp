#include "kit/edn.hpp"

#include <array>
#include <string>  // to_string
#include <variant>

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

// Turns a value into layout operations; the printer decides the lines.
struct Writer {
  pretty::Printer& p;

  void write(const Value& v) { std::visit(*this, v.variant()); }

  void operator()(Nil) { p.text("nil"); }
  void operator()(bool b) { p.text(b ? "true" : "false"); }
  void operator()(std::int64_t i) { p.text(std::to_string(i)); }
  void operator()(double d) { p.text(double_text(d)); }
  void operator()(const std::string& s) { p.text(quote(s)); }
  void operator()(const Symbol& s) { p.text(s.text); }

  void operator()(const Seq& seq) {
    list(seq.size(), [&](std::size_t i) { write(seq[i]); });
  }
  void operator()(const Bytes& bytes) {
    list(bytes.size(), [&](std::size_t i) { p.text(std::to_string(bytes[i])); });
  }

  void operator()(const Record& r) {
    p.begin("{", "}");
    const auto& entries = r.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) {
        p.text(", ");
        p.newline(pretty::Newline::linear);
      }
      p.begin("", "");
      p.text(key(entries[i].name));
      p.text(" ");
      p.newline(pretty::Newline::linear);
      write(entries[i].value);
      p.end();
    }
    p.end();
  }

  template <typename Element>
  void list(std::size_t size, Element element) {
    p.begin("[", "]");
    for (std::size_t i = 0; i < size; ++i) {
      if (i > 0) {
        p.text(" ");
        p.newline(pretty::Newline::linear);
      }
      element(i);
    }
    p.end();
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

}  // namespace kit::edn
