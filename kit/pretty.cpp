#include "kit/pretty.hpp"

#include <algorithm>  // max
#include <cstdint>
#include <vector>

#include "kit/failure.hpp"
#include "kit/utf8.hpp"

namespace kit::pretty {

namespace {

using Column = std::size_t;
using BlockId = std::uint32_t;
// A position in the queue; every list the line breaker handles is a run of
// the queue, so a list is a pair of these.
using Index = std::size_t;

constexpr BlockId outermost = 0;
constexpr std::string_view unit = "kit.pretty";

// A stretch of the printer's text buffer with the columns it takes.
struct Text {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
  Column columns = 0;
};

bool is_trailing_whitespace(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

// A text cut into its body and its trailing whitespace, measured in one pass.
struct Measured {
  std::size_t body_size = 0;
  Column body_columns = 0;
  bool has_line_feed = false;
};

Measured measure(std::string_view t) {
  Measured m;
  bool ascii = true;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const char c = t[i];
    if (c == '\n') m.has_line_feed = true;
    if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
    if (!is_trailing_whitespace(c)) m.body_size = i + 1;
  }
  // Whitespace is ASCII, so only a body with other characters needs decoding.
  m.body_columns = ascii ? m.body_size : utf8::utf16_length(t.substr(0, m.body_size));
  return m;
}

struct Block {
  BlockId parent;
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
  Text body;  // texts only
  Text tail;  // texts only: trailing whitespace, written only if no break follows
};

}  // namespace

struct Printer::State {
  Column margin;
  Column miser_column;
  std::string out;
  Column column = 0;
  std::string texts;  // every text that is queued or pending, end to end
  Text pending;
  bool queued = false;
  Column position = 0;
  std::vector<Item> queue;  // the items from `head` on are still to be written
  Index head = 0;
  std::vector<Block> blocks;
  BlockId innermost = outermost;

  explicit State(Settings s)
      : margin(static_cast<Column>(std::max(s.right_margin, 0))),
        miser_column(static_cast<Column>(std::max(s.right_margin - s.miser_width, 0))),
        blocks{Block{outermost, {}, {}}} {
    // A whole report fits without growing.
    out.reserve(1024);
    texts.reserve(1024);
    queue.reserve(256);
    blocks.reserve(64);
  }

  // Copies the text into the buffer and returns where it starts there.
  std::uint32_t keep(std::string_view t) {
    const auto at = static_cast<std::uint32_t>(texts.size());
    texts.append(t.data(), t.size());
    return at;
  }
  Text keep_measured(std::string_view t) {
    return Text{keep(t), static_cast<std::uint32_t>(t.size()), utf8::utf16_length(t)};
  }

  // Receiving operations.

  void receive_text(std::string_view t, const Measured& m) {
    const std::uint32_t at = keep(t);
    const auto body_size = static_cast<std::uint32_t>(m.body_size);
    const Text body{at, body_size, m.body_columns};
    const auto tail_size = static_cast<std::uint32_t>(t.size()) - body_size;
    const Text tail{at + body_size, tail_size, tail_size};
    if (!queued) {
      flush_pending();
      emit(body);
      pending = tail;
      return;
    }
    append(Item{Kind::text, {}, outermost, 0, 0, body, tail}, body.columns + tail.columns);
  }

  void receive_begin(std::string_view prefix, std::string_view suffix) {
    blocks.push_back(Block{innermost, keep_measured(prefix), keep_measured(suffix)});
    innermost = static_cast<BlockId>(blocks.size() - 1);
    if (!queued) {
      flush_pending();
      emit(blocks[innermost].prefix);
      blocks[innermost].column = column;
      return;
    }
    append(Item{Kind::start, {}, innermost, 0, 0, {}, {}}, blocks[innermost].prefix.columns);
  }

  void receive_end() {
    check(innermost != outermost, "a block ends that never started", "innermost != outermost",
          unit);
    const Block& b = blocks[innermost];
    if (!queued) {
      flush_pending();
      emit(b.suffix);
    } else {
      append(Item{Kind::end, {}, innermost, 0, 0, {}, {}}, b.suffix.columns);
    }
    innermost = b.parent;
  }

  void receive_newline(Newline kind) {
    queued = true;
    append(Item{Kind::newline, kind, innermost, 0, 0, {}, {}}, 0);
  }

  std::string receive_finish() {
    check(innermost == outermost, "every block ends before the output does",
          "innermost == outermost", unit);
    run_check();
    emit_items(head, queue.size());
    flush_pending();
    out += '\n';
    column = 0;
    return std::move(out);
  }

  // The queue.

  void append(Item item, Column columns) {
    item.start = position;
    position += columns;
    item.end = position;
    queue.push_back(item);
    run_check();
  }

  Column width(Index first, Index last) const {
    return first == last ? 0 : queue[last - 1].end - queue[first].start;
  }

  bool fits(Index first, Index last) const { return column + width(first, last) < margin; }

  void run_check() {
    while (head < queue.size() && !fits(head, queue.size()))
      head = process(head, queue.size());
    if (head == queue.size()) {
      queue.clear();
      head = 0;
    }
  }

  bool strictly_encloses(BlockId outer, BlockId b) const {
    while (b != outermost) {
      b = blocks[b].parent;
      if (b == outer) return true;
    }
    return false;
  }

  template <typename Pred>
  Index find_newline(Index first, Index last, Pred pred) const {
    for (Index i = first; i < last; ++i)
      if (queue[i].kind == Kind::newline && pred(queue[i].block)) return i;
    return last;
  }

  // Lays out the list [first, last) as far as it must be and returns where
  // the items still to be written begin; those always run to `last`.
  Index process(Index first, Index last) {
    const Index n = find_newline(first, last, [](BlockId) { return true; });
    emit_items(first, n);
    if (n == last) return last;
    const BlockId b = queue[n].block;
    const Index section_end =
        find_newline(n + 1, last, [&](BlockId o) { return strictly_encloses(o, b); });
    const Index subsection_end =
        find_newline(n + 1, last, [&](BlockId o) { return o == b || strictly_encloses(o, b); });
    const bool breaks = decide(queue[n].newline, b, n + 1, section_end, subsection_end);
    if (breaks) break_line(b);
    const Index rest = breaks ? n + 1 : n;
    if (fits(rest, last)) return rest;
    const Index inner = process(n + 1, section_end);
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

  void emit(Text t) {
    if (t.size == 0) return;
    out.append(texts.data() + t.at, t.size);
    column += t.columns;
  }

  void flush_pending() {
    emit(pending);
    pending = {};
  }

  void break_line(BlockId b) {
    out += '\n';
    out.append(blocks[b].column, ' ');
    column = blocks[b].column;
    pending = {};
    blocks[b].inner_break = false;
    blocks[b].broken = true;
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
        emit(item.body);
        pending = item.tail;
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
  const Measured m = measure(t);
  check(!m.has_line_feed, "a text holds no line feed", "t.find('\\n') == npos", unit);
  state_->receive_text(t, m);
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
