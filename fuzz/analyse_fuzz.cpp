// Arbitrary bytes as the contents of the analysed file: the reader's two
// buffers are filled from memory (no file, no system call), the decoders of
// the real analysis run over them, the report is laid out, and the text is
// held to the report's rules. No file contents may raise a failure, so every
// exception is a finding.
#include <algorithm>  // copy_n, find, min
#include <array>
#include <cctype>  // isxdigit
#include <cstdint>
#include <cstdio>   // fprintf
#include <cstdlib>  // abort
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <utility>  // move
#include <vector>

#include "analyser/app.hpp"
#include "kit/json.hpp"
#include "kit/process.hpp"

// The harness's own code gets no coverage instrumentation: its branches and
// comparisons follow the report, not the code under test, so they would only
// cost time on every input and steer the mutations towards the checker.
#pragma clang attribute push(__attribute__((no_sanitize("coverage"))), apply_to = function)

namespace {

constexpr std::size_t margin = 72;

[[noreturn]] void finding(const std::string& what, std::string_view report) {
  std::fprintf(stderr, "FINDING: %s\n--- report ---\n%.*s--- end ---\n", what.c_str(),
               static_cast<int>(report.size()), report.data());
  std::abort();
}

// A parsed JSON value, one node of a flat tree in document order: its
// descendants follow it, and `size` counts them and itself. Texts are views
// into the report; strings keep their escapes (the keys and words compared
// below never hold one, so an escaped form shows as a mismatch).
struct Json {
  enum class Kind { object, array, string, number, literal } kind = Kind::literal;
  std::string_view key;   // its name in the enclosing object
  std::string_view text;  // string contents, number or literal as written
  std::size_t size = 1;

  // Calls `f` on each element or member value, in order.
  template <typename F>
  void each(F&& f) const {
    for (const Json* c = this + 1; c < this + size; c += c->size)
      f(*c);
  }
  const Json* member(std::string_view name) const {
    for (const Json* c = this + 1; c < this + size; c += c->size)
      if (c->key == name) return c;
    return nullptr;
  }
  template <std::size_t N>
  bool has_keys(const std::array<std::string_view, N>& names) const {
    std::size_t i = 0;
    bool same = true;
    each([&](const Json& c) { same = same && i < N && c.key == names[i++]; });
    return same && i == N;
  }
};

// A strict syntax checker (RFC 8259) that also builds the tree into `nodes`,
// whose room is kept from one input to the next; nullptr and a reason when
// the text is not one well-formed JSON value.
class Parser {
 public:
  Parser(std::string_view s, std::vector<Json>& nodes) : s_(s), nodes_(nodes) { nodes_.clear(); }

  const Json* document() {
    skip_ws();
    if (!value({})) return nullptr;
    skip_ws();
    if (at_ != s_.size()) return fail("text after the value");
    return nodes_.data();
  }
  const std::string& reason() const { return reason_; }

 private:
  std::nullptr_t fail(std::string why) {
    if (reason_.empty()) reason_ = std::move(why) + " at byte " + std::to_string(at_);
    return nullptr;
  }
  bool bad(std::string why) {
    fail(std::move(why));
    return false;
  }
  bool more() const { return at_ < s_.size(); }
  char peek() const { return more() ? s_[at_] : '\0'; }
  bool eat(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  void skip_ws() {
    while (more() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
      ++at_;
  }

  // Adds the node of the value at the current position, then its subtree.
  bool value(std::string_view key) {
    const std::size_t node = nodes_.size();
    nodes_.push_back({Json::Kind::literal, key, {}, 1});
    bool ok = false;
    switch (peek()) {
      case '{':
        ok = object(node);
        break;
      case '[':
        ok = array(node);
        break;
      case '"':
        nodes_[node].kind = Json::Kind::string;
        ok = string(nodes_[node].text);
        break;
      default:
        ok = scalar(node);
        break;
    }
    nodes_[node].size = nodes_.size() - node;
    return ok;
  }

  bool scalar(std::size_t node) {
    if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number(node);
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(at_, word.size()) == word) {
        at_ += word.size();
        nodes_[node].text = word;
        return true;
      }
    }
    return bad("no value");
  }

  bool object(std::size_t node) {
    nodes_[node].kind = Json::Kind::object;
    ++at_;
    skip_ws();
    if (eat('}')) return true;
    do {
      skip_ws();
      std::string_view key;
      if (peek() != '"' || !string(key)) return bad("no key");
      skip_ws();
      if (!eat(':')) return bad("no colon");
      skip_ws();
      if (!value(key)) return false;
      skip_ws();
    } while (eat(','));
    return eat('}') || bad("object not closed");
  }

  bool array(std::size_t node) {
    nodes_[node].kind = Json::Kind::array;
    ++at_;
    skip_ws();
    if (eat(']')) return true;
    do {
      skip_ws();
      if (!value({})) return false;
      skip_ws();
    } while (eat(','));
    return eat(']') || bad("array not closed");
  }

  bool string(std::string_view& out) {
    const std::size_t from = ++at_;
    while (more() && peek() != '"') {
      const auto c = static_cast<unsigned char>(s_[at_++]);
      if (c < 0x20) return bad("raw control character in a string");
      if (c != '\\') continue;
      const char e = peek();
      ++at_;
      if (e == 'u') {
        for (int digit = 0; digit < 4; ++digit, ++at_) {
          if (!std::isxdigit(static_cast<unsigned char>(peek()))) return bad("bad \\u escape");
        }
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return bad("unknown escape");
      }
    }
    out = s_.substr(from, at_ - from);
    return eat('"') || bad("string not closed");
  }

  bool digits() {
    const std::size_t from = at_;
    while (more() && peek() >= '0' && peek() <= '9')
      ++at_;
    return at_ > from;
  }

  bool number(std::size_t node) {
    const std::size_t from = at_;
    eat('-');
    if (eat('0')) {
      if (peek() >= '0' && peek() <= '9') return bad("leading zero");
    } else if (!digits()) {
      return bad("no digits");
    }
    if (eat('.') && !digits()) return bad("no digits after the point");
    if (eat('e') || eat('E')) {
      if (!eat('+')) eat('-');
      if (!digits()) return bad("no exponent digits");
    }
    nodes_[node].kind = Json::Kind::number;
    nodes_[node].text = s_.substr(from, at_ - from);
    return true;
  }

  std::string_view s_;
  std::size_t at_ = 0;
  std::vector<Json>& nodes_;
  std::string reason_;
};

// Scalars (strings, numbers, literals) on one line. The writer puts a
// conditional newline between any two of them, so a line longer than the
// margin is excused only when it holds a single one.
std::size_t scalars_on(std::string_view line) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '"') {
      ++n;
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
      ++i;
    } else if (c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')) {
      ++n;
      while (i < line.size() &&
             std::string_view("-+.eE0123456789abcdefghijklmnopqrstuvwxyz").find(line[i]) !=
                 std::string_view::npos)
        ++i;
    } else {
      ++i;
    }
  }
  return n;
}

void check_lines(std::string_view report) {
  if (!report.ends_with('\n') || report.ends_with("\n\n"))
    finding("not ended by one line feed", report);
  std::size_t from = 0;
  for (std::size_t nl; (nl = report.find('\n', from)) != std::string_view::npos; from = nl + 1) {
    const std::string_view line = report.substr(from, nl - from);
    if (line.ends_with(' ')) finding("a line ends with a space", report);
    if (line.size() > margin && scalars_on(line) > 1) {
      finding("a breakable line is longer than " + std::to_string(margin), report);
    }
  }
  for (const char c : report) {
    if (static_cast<unsigned char>(c) >= 0x80) finding("non-ASCII byte in the report", report);
  }
}

bool is_flag(const Json* v) {
  return v && v->kind == Json::Kind::literal && (v->text == "true" || v->text == "false");
}
bool is_true(const Json* v) {
  return v && v->kind == Json::Kind::literal && v->text == "true";
}

template <std::size_t N>
using Keys = std::array<std::string_view, N>;

constexpr Keys<7> top_order{"id3v2-offset", "lame", "lame-tag?", "mpeg",
                            "mpeg-valid?",  "xing", "xing-tag?"};
constexpr Keys<9> mpeg_full{"version",      "has-padding?", "sample-rate",
                            "num-channels", "bit-rate",     "frame-length",
                            "num-samples",  "header",       "layer"};
constexpr Keys<3> mpeg_reserved{"header", "version", "layer"};
constexpr Keys<2> xing_order{"keyword", "offset"};
constexpr Keys<3> lame_order{"encoder", "revision", "crc-valid?"};

// What the first bytes of the file say, worked out here without the decoders.
struct Expected {
  std::int64_t id3v2_offset = 0;
  std::array<std::int64_t, 4> header{};
  bool mpeg_valid = false;
};

Expected expected(std::span<const std::uint8_t> file) {
  const auto at = [&](std::int64_t i) -> std::uint8_t {
    return i >= 0 && static_cast<std::uint64_t>(i) < file.size() ? file[static_cast<std::size_t>(i)]
                                                                 : 0;
  };
  Expected e;
  if (at(0) == 'I' && at(1) == 'D' && at(2) == '3') {
    std::int64_t size = 0;
    for (int i = 6; i < 10; ++i)
      size = (size << 7) | (at(i) & 0x7F);
    e.id3v2_offset = 10 + size + ((at(5) & 0x10) ? 10 : 0);
  }
  // Header bytes print as signed values: 0xFF is -1.
  for (std::size_t i = 0; i < 4; ++i) {
    const std::int64_t b = at(e.id3v2_offset + static_cast<std::int64_t>(i));
    e.header[i] = b >= 0x80 ? b - 0x100 : b;
  }
  e.mpeg_valid = at(e.id3v2_offset) == 0xFF && (at(e.id3v2_offset + 1) & 0xF0) == 0xF0;
  return e;
}

void check_shape(const Json& top, const Expected& e, std::string_view report) {
  if (top.kind != Json::Kind::object) finding("the report is not an object", report);
  std::string_view previous;
  top.each([&](const Json& entry) {
    if (!previous.empty() && !(previous < entry.key)) {
      finding("top-level keys out of order", report);
    }
    if (std::find(top_order.begin(), top_order.end(), entry.key) == top_order.end()) {
      finding("unknown top-level key " + std::string(entry.key), report);
    }
    previous = entry.key;
  });
  const Json* offset = top.member("id3v2-offset");
  const Json* mpeg_valid = top.member("mpeg-valid?");
  if (!offset || offset->text != std::to_string(e.id3v2_offset)) {
    finding("id3v2-offset is not " + std::to_string(e.id3v2_offset), report);
  }
  if (!is_flag(mpeg_valid) || is_true(mpeg_valid) != e.mpeg_valid) {
    finding("mpeg-valid? disagrees with the bytes", report);
  }
  // Each entry is there exactly when the flag before it is true.
  const auto present_iff = [&](std::string_view key, bool condition) {
    if ((top.member(key) != nullptr) != condition) {
      finding(std::string(key) + (condition ? " missing" : " present without its flag"), report);
    }
  };
  present_iff("mpeg", e.mpeg_valid);
  present_iff("xing-tag?", e.mpeg_valid);
  present_iff("xing", is_true(top.member("xing-tag?")));
  present_iff("lame-tag?", is_true(top.member("xing-tag?")));
  present_iff("lame", is_true(top.member("lame-tag?")));
  for (std::string_view flag : {"xing-tag?", "lame-tag?"}) {
    if (top.member(flag) && !is_flag(top.member(flag)))
      finding(std::string(flag) + " not a boolean", report);
  }

  if (const Json* mpeg = top.member("mpeg")) {
    const Json* layer = mpeg->member("layer");
    const bool reserved = layer && layer->text == "0";
    if (!(reserved ? mpeg->has_keys(mpeg_reserved) : mpeg->has_keys(mpeg_full))) {
      finding("mpeg keys out of order", report);
    }
    const Json* header = mpeg->member("header");
    std::size_t i = 0;
    bool same = header->kind == Json::Kind::array;
    header->each([&](const Json& b) {
      same = same && i < e.header.size() && b.text == std::to_string(e.header[i++]);
    });
    if (!same || i != e.header.size()) finding("header disagrees with the bytes", report);
    if (const Json* length = mpeg->member("frame-length")) {
      if (length->text != "0" && !length->text.ends_with(".0")) {
        finding("frame-length neither 0 nor a whole double", report);
      }
    }
  }
  if (const Json* xing = top.member("xing")) {
    if (!xing->has_keys(xing_order)) finding("xing keys out of order", report);
    const Json* keyword = xing->member("keyword");
    if (keyword->kind != Json::Kind::string ||
        (keyword->text != "Xing" && keyword->text != "Info")) {
      finding("xing keyword " + std::string(keyword->text), report);
    }
  }
  if (const Json* lame = top.member("lame")) {
    if (!lame->has_keys(lame_order)) finding("lame keys out of order", report);
    if (!is_flag(lame->member("crc-valid?"))) finding("crc-valid? not a boolean", report);
  }
}

// The bytes as the analysed file, read from memory: the buffer gets the
// bytes from `offset` on, as many as there are, like a read that stops at the
// end of the file. The reader's positional read would fail at a negative
// offset.
std::size_t fill(std::span<std::uint8_t> buffer, std::span<const std::uint8_t> file,
                 std::int64_t offset) {
  if (offset < 0) finding("negative offset " + std::to_string(offset), "");
  if (static_cast<std::uint64_t>(offset) >= file.size()) return 0;
  const auto rest = file.subspan(static_cast<std::size_t>(offset));
  const std::size_t n = std::min(rest.size(), buffer.size());
  std::copy_n(rest.begin(), n, buffer.begin());
  return n;
}

}  // namespace

#pragma clang attribute pop

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string report;
  try {
    report = kit::json::pretty(sonavik::app::detail::analyse(
        [&](std::span<std::uint8_t> header) { return fill(header, bytes, 0); },
        [&](std::span<std::uint8_t> frame, std::int64_t offset) {
          return fill(frame, bytes, offset);
        }));
  } catch (...) {
    finding("the analysis raised\n" + kit::process::describe_unhandled(std::current_exception()),
            "");
  }
  check_lines(report);
  static std::vector<Json> nodes;
  Parser parser(report, nodes);
  const Json* top = parser.document();
  if (!top) finding("malformed JSON: " + parser.reason(), report);
  check_shape(*top, expected(bytes), report);
  return 0;
}
