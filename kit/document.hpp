// A value laid out as nested logical blocks: records and sequences become
// blocks, everything else one text. The JSON and EDN writers differ only in
// the syntax they hand in.
#pragma once

#include <string>
#include <string_view>

#include "kit/pretty.hpp"
#include "kit/value.hpp"

namespace kit::document {

// Each text-making entry appends to `out`, so that one scratch text serves
// the whole document.
struct Syntax {
  std::string_view nil;
  void (*quote)(std::string& out, std::string_view text);
  void (*symbol)(std::string& out, const Symbol& s);
  void (*key)(std::string& out, const Name& name);
  std::string_view after_key;         // before the newline that may put the value below
  std::string_view between_entries;   // its trailing space vanishes when the line breaks
  std::string_view between_elements;  // likewise
  pretty::Newline element_newline;
};

// The laid-out text, ended by a line feed.
std::string write(const Value& v, const Syntax& syntax, pretty::Settings settings);

}  // namespace kit::document
