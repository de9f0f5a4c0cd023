#include "kit/pretty.hpp"

#include <algorithm>  // max
#include <cstdint>
#include <cstring>  // memcpy
#include <utility>  // exchange
#include <vector>

#include "kit/failure.hpp"
#include "kit/utf8.hpp"

namespace kit::pretty {

namespace {

using Column = std::uint32_t;
using BlockId = std::uint32_t;
// A position in the queue; every list the line breaker handles is a run of
// the queue, so a list is a pair of these.
using Index = std::uint32_t;

constexpr BlockId outermost = 0;
constexpr std::string_view unit = "kit.pretty";

// A stretch of the printer's text buffer with the columns it takes.
struct Text {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
  Column columns = 0;
};

constexpr bool is_trailing_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// Whitespace is ASCII, so only text with other characters needs decoding.
Column columns_of(std::string_view t, bool ascii) {
  return static_cast<Column>(ascii ? t.size() : utf8::utf16_length(t));
}

// What the printer must know of a text's characters, in one pass.
struct Scan {
  bool ascii = true;
  bool line_feed = false;
};

Scan scan(std::string_view t) {
  unsigned char all = 0;
  bool line_feed = false;
  for (const char c : t) {
    all |= static_cast<unsigned char>(c);
    line_feed |= c == '\n';
  }
  return Scan{all < 0x80, line_feed};
}

// A growing run of characters. Appending a few bytes is the printer's most
// frequent step, so it is a bounds test and a copy.
class Chars {
 public:
  explicit Chars(std::size_t capacity) : data_(capacity, '\0') {}

  void append(const char* p, std::size_t n) {
    if (n == 0) return;
    char* at = grow(n);
    std::memcpy(at, p, n);
  }
  void append(std::size_t n, char c) {
    if (n == 0) return;
    char* at = grow(n);
    std::memset(at, c, n);
  }
  const char* data() const { return data_.data(); }
  std::size_t size() const { return size_; }
  std::string take() && {
    data_.resize(size_);
    return std::move(data_);
  }

 private:
  char* grow(std::size_t n) {
    if (size_ + n > data_.size()) data_.resize(std::max(2 * data_.size(), size_ + n));
    char* at = data_.data() + size_;
    size_ += n;
    return at;
  }

  std::string data_;
  std::size_t size_ = 0;
};

struct Block {
  BlockId parent;
  std::uint32_t depth;  // blocks around it; the outermost level has none
  Text prefix;
  Text suffix;
  Column column = 0;  // where it starts, which is also its indentation
  bool broken = false;
  bool inner_break = false;
};

enum class Kind : std::uint8_t { text, start, end, newline };

struct Item {
  Kind kind;
  Newline newline;  // newlines only
  BlockId block;    // unused for texts
  Column start;
  Column end;
  Text body;                // texts only
  std::uint32_t tail_size;  // texts only: trailing whitespace, behind the body
  // A text also stands for a block start without prefix right before it and
  // a block end without suffix right behind it: neither takes a column, so
  // all they do is set the block's column and write the pending whitespace.
  BlockId starts = outermost;  // the block that starts here, if any
  bool ends = false;           // a block ends here
};

}  // namespace

struct Printer::State {
  Column margin;
  Column miser_column;
  Chars out{1024};  // a whole report fits without growing
  Column column = 0;
  Chars texts{1024};  // every text that is queued or pending, end to end
  Text pending;
  bool queued = false;
  Column position = 0;
  std::vector<Item> queue;  // the items from `head` on are still to be written
  Index head = 0;
  std::vector<Index> newlines;    // where the newline items stand in the queue
  std::size_t newlines_from = 0;  // the first of them at or after `head`
  std::vector<Block> blocks;
  BlockId innermost = outermost;
  // A block start without prefix that waits for the text behind it.
  BlockId deferred_start = outermost;

  explicit State(Settings s)
      : margin(static_cast<Column>(std::max(s.right_margin, 0))),
        miser_column(static_cast<Column>(std::max(s.right_margin - s.miser_width, 0))),
        blocks{Block{outermost, 0, {}, {}}} {
    queue.reserve(256);
    newlines.reserve(64);
    blocks.reserve(64);
  }

  // Copies the text into the buffer and returns where it starts there.
  std::uint32_t keep(std::string_view t) {
    const auto at = static_cast<std::uint32_t>(texts.size());
    texts.append(t.data(), t.size());
    return at;
  }
  Text keep_measured(std::string_view t) {
    // Most blocks have neither prefix nor suffix.
    if (t.empty()) return Text{};
    return Text{keep(t), static_cast<std::uint32_t>(t.size()), columns_of(t, scan(t).ascii)};
  }

  // Receiving operations.

  void receive_text(std::string_view t, std::size_t body_size, bool ascii) {
    const std::uint32_t at = keep(t);
    const Text body{at, static_cast<std::uint32_t>(body_size),
                    columns_of(t.substr(0, body_size), ascii)};
    const auto tail_size = static_cast<std::uint32_t>(t.size() - body_size);
    if (!queued) {
      flush_pending();
      emit(body);
      pending = tail_of(body, tail_size);
      return;
    }
    if (extends_last_text(body)) {
      // Two texts with nothing between them that writes or decides are one.
      Item& last = queue.back();
      last.body.size += body.size;
      last.body.columns += body.columns;
      last.tail_size = tail_size;
      last.ends = false;  // its end wrote an empty tail: nothing
      position += body.columns + tail_size;
      last.end = position;
      if (!fits(head, size())) run_check();
      return;
    }
    Item item{Kind::text, {}, outermost, 0, 0, body, tail_size};
    item.starts = std::exchange(deferred_start, outermost);
    append(item, body.columns + tail_size);
  }

  // Whether the text whose body is `body` can join the last queued item: a
  // text still to be written, without trailing whitespace, whose bytes lie
  // right before these, with no block waiting to start between them.
  bool extends_last_text(const Text& body) const {
    if (head == size() || deferred_start != outermost) return false;
    const Item& last = queue.back();
    return last.kind == Kind::text && last.tail_size == 0 &&
           last.body.at + last.body.size == body.at;
  }

  void receive_begin(std::string_view prefix, std::string_view suffix) {
    blocks.push_back(Block{innermost, blocks[innermost].depth + 1, keep_measured(prefix),
                           keep_measured(suffix)});
    innermost = static_cast<BlockId>(blocks.size() - 1);
    Block& b = blocks.back();
    if (!queued) {
      flush_pending();
      emit(b.prefix);
      b.column = column;
      return;
    }
    queue_deferred_start();
    if (b.prefix.size == 0) {
      deferred_start = innermost;
      return;
    }
    append(Item{Kind::start, {}, innermost, 0, 0, {}, 0}, b.prefix.columns);
  }

  // A start that no text follows gets its own item.
  void queue_deferred_start() {
    const BlockId b = std::exchange(deferred_start, outermost);
    if (b != outermost) append(Item{Kind::start, {}, b, 0, 0, {}, 0}, 0);
  }

  void receive_end() {
    check(innermost != outermost, "a block ends that never started", "innermost != outermost",
          unit);
    const Block& b = blocks[innermost];
    const BlockId parent = b.parent;
    if (!queued) {
      flush_pending();
      emit(b.suffix);
    } else {
      queue_deferred_start();
      if (b.suffix.size == 0 && head < size() && queue.back().kind == Kind::text) {
        queue.back().ends = true;
      } else {
        append(Item{Kind::end, {}, innermost, 0, 0, {}, 0}, b.suffix.columns);
      }
    }
    innermost = parent;
  }

  void receive_newline(Newline kind) {
    queued = true;
    queue_deferred_start();
    newlines.push_back(static_cast<Index>(queue.size()));
    append(Item{Kind::newline, kind, innermost, 0, 0, {}, 0}, 0);
  }

  std::string receive_finish() {
    check(innermost == outermost, "every block ends before the output does",
          "innermost == outermost", unit);
    queue_deferred_start();
    run_check();
    emit_items(head, size());
    flush_pending();
    out.append(1, '\n');
    column = 0;
    return std::move(out).take();
  }

  // The queue.

  Index size() const { return static_cast<Index>(queue.size()); }

  void append(const Item& item, Column columns) {
    queue.push_back(item);
    Item& added = queue.back();
    added.start = position;
    position += columns;
    added.end = position;
    run_check();
  }

  Column width(Index first, Index last) const {
    return first == last ? 0 : queue[last - 1].end - queue[first].start;
  }

  bool fits(Index first, Index last) const { return column + width(first, last) < margin; }

  void run_check() {
    while (head < size() && !fits(head, size())) {
      while (newlines_from < newlines.size() && newlines[newlines_from] < head)
        ++newlines_from;
      head = process(head, size(), newlines_from);
    }
    if (head == size()) {
      queue.clear();
      newlines.clear();
      newlines_from = 0;
      head = 0;
    }
  }

  bool strictly_encloses(BlockId outer, BlockId b) const {
    const std::uint32_t depth = blocks[outer].depth;
    if (depth >= blocks[b].depth) return false;
    while (blocks[b].depth > depth)
      b = blocks[b].parent;
    return b == outer;
  }

  // Lays out the list [first, last) as far as it must be and returns where
  // the items still to be written begin; those always run to `last`.
  // `from` is where in `newlines` the first newline at or after `first` is.
  Index process(Index first, Index last, std::size_t from) {
    const auto at = newlines.begin() + static_cast<std::ptrdiff_t>(from);
    const Index n = at == newlines.end() || *at >= last ? last : *at;
    emit_items(first, n);
    if (n == last) return last;
    const BlockId b = queue[n].block;
    // The section ends at the first later newline of a block around b, the
    // subsection already at one of b itself.
    Index section_end = last;
    Index subsection_end = last;
    for (auto it = at + 1; it != newlines.end() && *it < last; ++it) {
      const BlockId o = queue[*it].block;
      const bool encloses = strictly_encloses(o, b);
      if (subsection_end == last && (encloses || o == b)) subsection_end = *it;
      if (encloses) {
        section_end = *it;
        break;
      }
    }
    const bool breaks = decide(queue[n].newline, b, n + 1, section_end, subsection_end);
    if (breaks) break_line(b);
    const Index rest = breaks ? n + 1 : n;
    if (fits(rest, last)) return rest;
    const Index inner = process(n + 1, section_end, from + 1);
    if (inner != n + 1) return inner;
    emit_items(n + 1, section_end);
    return section_end;
  }

  bool decide(Newline kind, BlockId b, Index first, Index section_end, Index subsection_end) const {
    const Block& block = blocks[b];
    const bool linear = block.broken || !fits(first, section_end);
    const bool miser = block.column >= miser_column && linear;
    switch (kind) {
      case Newline::linear:
        return linear;
      case Newline::miser:
        return miser;
      case Newline::fill:
        return block.inner_break || !fits(first, subsection_end) || miser;
      case Newline::mandatory:
        return true;
    }
    return true;
  }

  // Writing.

  static Text tail_of(const Text& body, std::uint32_t tail_size) {
    return Text{body.at + body.size, tail_size, tail_size};
  }

  void emit(const Text& t) {
    if (t.size == 0) return;
    out.append(texts.data() + t.at, t.size);
    column += t.columns;
  }

  void flush_pending() {
    emit(pending);
    pending = {};
  }

  void break_line(BlockId b) {
    Block& block = blocks[b];
    out.append(1, '\n');
    out.append(block.column, ' ');
    column = block.column;
    pending = {};
    block.inner_break = false;
    block.broken = true;
    for (BlockId o = b; o != outermost;) {
      o = blocks[o].parent;
      blocks[o].broken = true;
      blocks[o].inner_break = true;
    }
  }

  void emit_items(Index first, Index last) {
    for (Index i = first; i < last; ++i)
      emit_item(queue[i]);
  }

  void emit_item(const Item& item) {
    if (item.kind != Kind::newline) flush_pending();
    Block& block = blocks[item.block];
    switch (item.kind) {
      case Kind::text:
        if (item.starts != outermost) blocks[item.starts].column = column;
        emit(item.body);
        pending = tail_of(item.body, item.tail_size);
        if (item.ends) flush_pending();
        break;
      case Kind::start:
        emit(block.prefix);
        block.column = column;
        break;
      case Kind::end:
        emit(block.suffix);
        break;
      case Kind::newline:
        if (item.newline == Newline::mandatory || (item.newline != Newline::fill && block.broken)) {
          break_line(item.block);
        } else {
          flush_pending();
        }
        pending = {};
        break;
    }
  }
};

Printer::Printer(Settings settings) : state_(std::make_unique<State>(settings)) {}
Printer::~Printer() = default;

void Printer::text(std::string_view t) {
  const Scan found = scan(t);
  check(!found.line_feed, "a text holds no line feed", "t.find('\\n') == npos", unit);
  std::size_t body_size = t.size();
  while (body_size > 0 && is_trailing_whitespace(t[body_size - 1]))
    --body_size;
  state_->receive_text(t, body_size, found.ascii);
}
void Printer::begin(std::string_view prefix, std::string_view suffix) {
  state_->receive_begin(prefix, suffix);
}
void Printer::end() {
  state_->receive_end();
}
void Printer::newline(Newline kind) {
  state_->receive_newline(kind);
}
std::string Printer::finish() {
  return state_->receive_finish();
}

}  // namespace kit::pretty
