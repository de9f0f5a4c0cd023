// UTF-8 decoding that never fails: ill-formed input becomes U+FFFD, one per
// maximal subpart, the practice that the Unicode Standard recommends.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kit::utf8 {

inline constexpr char32_t replacement = 0xFFFD;

// One decoded unit: the code point (U+FFFD for an ill-formed part) and how
// many bytes of the input it took.
struct Unit {
  char32_t code_point;
  std::size_t length;
};

// Decodes the unit that starts at `bytes[0]`; `bytes` must not be empty.
Unit next(std::span<const std::uint8_t> bytes);

std::vector<char32_t> code_points(std::span<const std::uint8_t> bytes);
std::vector<char32_t> code_points(std::string_view text);

// Well-formed UTF-8 of the decoded text.
std::string decode_lossy(std::span<const std::uint8_t> bytes);
std::string decode_lossy(std::string_view text);

// The input cut into its decoded units, each keeping its original bytes.
std::vector<std::string_view> split(std::string_view text);

void append(std::string& out, char32_t cp);

// Length in UTF-16 code units.
std::size_t utf16_length(std::string_view text);

}  // namespace kit::utf8
