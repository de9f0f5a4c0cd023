// Arbitrary bytes as the contents of the analysed file: the real file reader
// opens them through /proc/self/fd, the decoders run, the report is laid out,
// and the text is held to the report's rules. No file contents may raise a
// failure, so every exception is a finding.
#include <sys/mman.h>  // memfd_create
#include <unistd.h>

#include <algorithm>  // find
#include <array>
#include <cctype>  // isxdigit
#include <cstdint>
#include <cstdio>   // fprintf
#include <cstdlib>  // abort
#include <exception>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>  // move
#include <vector>

#include "analyser/app.hpp"
#include "kit/json.hpp"
#include "kit/process.hpp"

namespace {

constexpr std::size_t margin = 72;

[[noreturn]] void finding(const std::string& what, std::string_view report) {
  std::fprintf(stderr, "FINDING: %s\n--- report ---\n%.*s--- end ---\n", what.c_str(),
               static_cast<int>(report.size()), report.data());
  std::abort();
}

// A parsed JSON value; members keep their order, strings their decoded text.
struct Json {
  enum class Kind { object, array, string, number, literal } kind = Kind::literal;
  std::vector<std::string> names;  // an object's keys, beside their values
  std::vector<Json> elements;      // an array's elements or an object's values
  std::string text;                // decoded string, number or literal as written

  const Json* member(std::string_view key) const {
    for (std::size_t i = 0; i < names.size(); ++i)
      if (names[i] == key) return &elements[i];
    return nullptr;
  }
  const std::vector<std::string>& keys() const { return names; }
};

// A strict syntax checker (RFC 8259) that also builds the tree; nullopt and
// a reason when the text is not one well-formed JSON value.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  std::optional<Json> document() {
    Json v;
    skip_ws();
    if (!value(v)) return std::nullopt;
    skip_ws();
    if (at_ != s_.size()) return fail("text after the value");
    return v;
  }
  const std::string& reason() const { return reason_; }

 private:
  std::nullopt_t fail(std::string why) {
    if (reason_.empty()) reason_ = std::move(why) + " at byte " + std::to_string(at_);
    return std::nullopt;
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

  bool value(Json& v) {
    switch (peek()) {
      case '{':
        return object(v);
      case '[':
        return array(v);
      case '"':
        v.kind = Json::Kind::string;
        return string(v.text);
      default:
        break;
    }
    if (peek() == '-' || (peek() >= '0' && peek() <= '9')) return number(v);
    for (std::string_view word : {"true", "false", "null"}) {
      if (s_.substr(at_, word.size()) == word) {
        at_ += word.size();
        v.kind = Json::Kind::literal;
        v.text = word;
        return true;
      }
    }
    return bad("no value");
  }

  bool object(Json& v) {
    v.kind = Json::Kind::object;
    ++at_;
    skip_ws();
    if (eat('}')) return true;
    do {
      skip_ws();
      std::string key;
      if (peek() != '"' || !string(key)) return bad("no key");
      skip_ws();
      if (!eat(':')) return bad("no colon");
      skip_ws();
      Json member;
      if (!value(member)) return false;
      v.names.push_back(std::move(key));
      v.elements.push_back(std::move(member));
      skip_ws();
    } while (eat(','));
    return eat('}') || bad("object not closed");
  }

  bool array(Json& v) {
    v.kind = Json::Kind::array;
    ++at_;
    skip_ws();
    if (eat(']')) return true;
    do {
      skip_ws();
      Json element;
      if (!value(element)) return false;
      v.elements.push_back(std::move(element));
      skip_ws();
    } while (eat(','));
    return eat(']') || bad("array not closed");
  }

  bool string(std::string& out) {
    ++at_;
    while (more() && peek() != '"') {
      const auto c = static_cast<unsigned char>(s_[at_++]);
      if (c < 0x20) return bad("raw control character in a string");
      if (c != '\\') {
        out += static_cast<char>(c);
        continue;
      }
      const char e = peek();
      ++at_;
      constexpr std::string_view simple = "\"\\/bfnrt";
      constexpr std::string_view meant = "\"\\/\b\f\n\r\t";
      if (const auto i = simple.find(e); i != std::string_view::npos) {
        out += meant[i];
      } else if (e == 'u') {
        for (int digit = 0; digit < 4; ++digit, ++at_) {
          if (!std::isxdigit(static_cast<unsigned char>(peek()))) return bad("bad \\u escape");
        }
        out += s_.substr(at_ - 6, 6);  // kept escaped: keys never hold one
      } else {
        return bad("unknown escape");
      }
    }
    return eat('"') || bad("string not closed");
  }

  bool digits() {
    const std::size_t from = at_;
    while (more() && peek() >= '0' && peek() <= '9')
      ++at_;
    return at_ > from;
  }

  bool number(Json& v) {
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
    v.kind = Json::Kind::number;
    v.text = s_.substr(from, at_ - from);
    return true;
  }

  std::string_view s_;
  std::size_t at_ = 0;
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
  return v && v->text == "true";
}

using Keys = std::vector<std::string>;

const Keys top_order{"id3v2-offset", "lame", "lame-tag?", "mpeg",
                     "mpeg-valid?",  "xing", "xing-tag?"};
const Keys mpeg_full{"version",      "has-padding?", "sample-rate", "num-channels", "bit-rate",
                     "frame-length", "num-samples",  "header",      "layer"};
const Keys mpeg_reserved{"header", "version", "layer"};
const Keys xing_order{"keyword", "offset"};
const Keys lame_order{"encoder", "revision", "crc-valid?"};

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
  const Keys keys = top.keys();
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (i > 0 && !(keys[i - 1] < keys[i])) finding("top-level keys out of order", report);
    if (std::find(top_order.begin(), top_order.end(), keys[i]) == top_order.end()) {
      finding("unknown top-level key " + keys[i], report);
    }
  }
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
    const Keys k = mpeg->keys();
    const Json* layer = mpeg->member("layer");
    const bool reserved = layer && layer->text == "0";
    if (k != (reserved ? mpeg_reserved : mpeg_full)) finding("mpeg keys out of order", report);
    const Json* header = mpeg->member("header");
    std::vector<std::string> bytes;
    for (const Json& b : header->elements)
      bytes.push_back(b.text);
    std::vector<std::string> want;
    for (std::int64_t b : e.header)
      want.push_back(std::to_string(b));
    if (bytes != want) finding("header disagrees with the bytes", report);
    if (const Json* length = mpeg->member("frame-length")) {
      if (length->text != "0" && !length->text.ends_with(".0")) {
        finding("frame-length neither 0 nor a whole double", report);
      }
    }
  }
  if (const Json* xing = top.member("xing")) {
    if (xing->keys() != xing_order) finding("xing keys out of order", report);
    const std::string& keyword = xing->member("keyword")->text;
    if (keyword != "Xing" && keyword != "Info") finding("xing keyword " + keyword, report);
  }
  if (const Json* lame = top.member("lame")) {
    if (lame->keys() != lame_order) finding("lame keys out of order", report);
    if (!is_flag(lame->member("crc-valid?"))) finding("crc-valid? not a boolean", report);
  }
}

// The bytes as a file that has a path: an anonymous memory file, opened
// again by the reader through its /proc link.
class MemoryFile {
 public:
  explicit MemoryFile(std::span<const std::uint8_t> bytes)
      : fd_(::memfd_create("sonavik-fuzz", MFD_CLOEXEC)) {
    if (fd_ < 0) finding("memfd_create failed", "");
    for (std::size_t done = 0; done < bytes.size();) {
      const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (put <= 0) finding("writing the memory file failed", "");
      done += static_cast<std::size_t>(put);
    }
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  std::string report;
  try {
    const MemoryFile file(bytes);
    report = kit::json::pretty(sonavik::app::parse(file.path()));
  } catch (...) {
    finding("the analysis raised\n" + kit::process::describe_unhandled(std::current_exception()),
            "");
  }
  check_lines(report);
  Parser parser(report);
  const std::optional<Json> top = parser.document();
  if (!top) finding("malformed JSON: " + parser.reason(), report);
  check_shape(*top, expected(bytes), report);
  return 0;
}
