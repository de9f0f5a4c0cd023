// JSON text of a value, laid out by the pretty printer. Keys are written
// without their qualifier; texts escape every character outside printable
// ASCII as \u sequences of UTF-16 code units, and the slash as \/.
#pragma once

#include <string>
#include <string_view>

#include "kit/pretty.hpp"
#include "kit/value.hpp"

namespace kit::json {

// The escaped string literal, quotes included.
std::string quote(std::string_view utf8);

// The laid-out document, ended by a line feed.
std::string pretty(const Value& v, pretty::Settings settings = {});

}  // namespace kit::json
