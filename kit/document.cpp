/*
 * Writes a Value as text through a pretty::Printer, taking every format-specific spelling from a
 * Syntax. write builds a Printer, hands the value to a Writer and returns what finish gives back.
 * Writer is its own visitor: it dispatches on the value's variant, and records and sequences open
 * a bracketed block with p.begin, place a separator text and then a newline of a chosen kind
 * between members, and close with p.end. One scratch string is cleared and refilled for each text
 * that a Syntax function builds.
 */
#include "kit/document.hpp"

#include <charconv>  // to_chars
#include <variant>

namespace kit::document {

namespace {

struct Writer {
  pretty::Printer& p;
  const Syntax& syntax;
  std::string scratch;

  // Passing *this makes nested values reuse the same printer, syntax and scratch string.
  void write(const Value& v) { std::visit(*this, v.variant()); }

  void operator()(Nil) { p.text(syntax.nil); }
  void operator()(bool b) { p.text(b ? "true" : "false"); }
  void operator()(std::int64_t i) { integer(i); }
  void operator()(double d) { p.text(double_text(d)); }
  void operator()(const std::string& s) { text(syntax.quote, s); }
  void operator()(const Symbol& s) { text(syntax.symbol, s); }

  void operator()(const Seq& seq) {
    sequence(seq.size(), [&](std::size_t i) { write(seq[i]); });
  }
  void operator()(const Bytes& bytes) {
    // Bytes use the same bracketed block as a Seq, with each byte written as a decimal number.
    sequence(bytes.size(), [&](std::size_t i) { integer(bytes[i]); });
  }

  void operator()(const Record& r) {
    p.begin("{", "}");
    const auto& entries = r.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (i > 0) separator(syntax.between_entries, pretty::Newline::linear);
      // An empty-delimited block around each entry makes its key and value one nested group inside
      // the record's block.
      p.begin("", "");
      // The key and what follows it are one text: nothing may come between.
      scratch.clear();
      syntax.key(scratch, entries[i].name);
      scratch += syntax.after_key;
      // The key and the after_key text go out as one text followed by a linear newline, so a break
      // can fall only after the after_key text, never between the key and it.
      separator(scratch, pretty::Newline::linear);
      write(entries[i].value);
      p.end();
    }
    p.end();
  }

  template <typename Element>
  void sequence(std::size_t size, Element element) {
    p.begin("[", "]");
    for (std::size_t i = 0; i < size; ++i) {
      // The kind of newline between elements comes from the Syntax: fill for JSON, linear for EDN.
      if (i > 0) separator(syntax.between_elements, syntax.element_newline);
      element(i);
    }
    p.end();
  }

  void separator(std::string_view text, pretty::Newline kind) {
    p.text(text);
    p.newline(kind);
  }

  template <typename Arg, typename T>
  void text(void (*make)(std::string&, Arg), const T& value) {
    scratch.clear();
    make(scratch, value);
    p.text(scratch);
  }

  void integer(std::int64_t i) {
    // The longest int64 text, "-9223372036854775808", has 20 characters, so to_chars always has
    // room in 24 and its error code is not read.
    char digits[24];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, i);
    p.text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  }
};

}  // namespace

std::string write(const Value& v, const Syntax& syntax, pretty::Settings settings) {
  pretty::Printer printer(settings);
  Writer{printer, syntax, {}}.write(v);
  return printer.finish();
}

}  // namespace kit::document
