// EDN text of a value, laid out by the pretty printer: records as {:k v, ...},
// sequences as [a b], bare names unquoted, Nil as nil.
#pragma once

#include <string>
#include <string_view>

#include "kit/pretty.hpp"
#include "kit/value.hpp"

namespace kit::edn {

// The escaped string literal, quotes included. Ill-formed UTF-8 becomes U+FFFD.
std::string quote(std::string_view utf8);

// The laid-out document, ended by a line feed.
std::string pretty(const Value& v, pretty::Settings settings = {});

}  // namespace kit::edn
