#include "kit/pretty.hpp"

#include <algorithm>  // max
#include <deque>
#include <vector>

#include "kit/failure.hpp"
#include "kit/utf8.hpp"

namespace kit::pretty {

namespace {

using Column = std::size_t;
using BlockId = std::size_t;
// A position in the queue; every list the line breaker handles is a run of
// the queue, so a list is a pair of these.
using Index = std::size_t;

constexpr BlockId outermost = 0;
constexpr std::string_view trailing_whitespace = " \t\v\f\r";

struct Block {
  BlockId parent;
  std::string prefix;
  std::string suffix;
  Column column = 0;  // where it starts, which is also its indentation
  bool broken = false;
  bool inner_break = false;
};

enum class Kind { text, start, end, newline };

struct Item {
  Kind kind;
  BlockId block;  // unused for texts
  Column start;
  Column end;
  std::string body;  // texts only
  std::string tail;  // texts only: trailing whitespace, written only if no break follows
  Newline newline;   // newlines only
};

Column length(std::string_view s) {
  return utf8::utf16_length(s);
}

constexpr std::string_view unit = "kit.pretty";

}  // namespace

struct Printer::State {
  Column margin;
  Column miser_column;
  std::string out;
  Column column = 0;
  std::string pending;
  bool queued = false;
  Column position = 0;
  std::deque<Item> queue;
  std::vector<Block> blocks;
  BlockId innermost = outermost;

  explicit State(Settings s)
      : margin(static_cast<Column>(std::max(s.right_margin, 0))),
        miser_column(static_cast<Column>(std::max(s.right_margin - s.miser_width, 0))),
        blocks{Block{outermost, "", ""}} {}

  // Receiving operations.

  void receive_text(std::string_view t) {
    const std::size_t cut = t.find_last_not_of(trailing_whitespace);
    const std::string_view body = cut == std::string_view::npos ? "" : t.substr(0, cut + 1);
    const std::string_view tail = t.substr(body.size());
    if (!queued) {
      flush_pending();
      emit(body);
      pending = tail;
      return;
    }
    append(Item{Kind::text, outermost, 0, 0, std::string(body), std::string(tail), {}}, t);
  }

  void receive_begin(std::string_view prefix, std::string_view suffix) {
    blocks.push_back(Block{innermost, std::string(prefix), std::string(suffix)});
    innermost = blocks.size() - 1;
    if (!queued) {
      flush_pending();
      emit(prefix);
      blocks[innermost].column = column;
      return;
    }
    append(Item{Kind::start, innermost, 0, 0, {}, {}, {}}, prefix);
  }

  void receive_end() {
    check(innermost != outermost, "a block ends that never started", "innermost != outermost",
          Place::here(unit));
    const Block& b = blocks[innermost];
    if (!queued) {
      flush_pending();
      emit(b.suffix);
    } else {
      append(Item{Kind::end, innermost, 0, 0, {}, {}, {}}, b.suffix);
    }
    innermost = b.parent;
  }

  void receive_newline(Newline kind) {
    queued = true;
    append(Item{Kind::newline, innermost, 0, 0, {}, {}, kind}, "");
  }

  std::string receive_finish() {
    check(innermost == outermost, "every block ends before the output does",
          "innermost == outermost", Place::here(unit));
    run_check();
    emit_items(0, queue.size());
    queue.clear();
    emit(pending);
    pending.clear();
    out += '\n';
    column = 0;
    return std::move(out);
  }

  // The queue.

  void append(Item item, std::string_view text) {
    item.start = position;
    position += length(text);
    item.end = position;
    queue.push_back(std::move(item));
    run_check();
  }

  Column width(Index first, Index last) const {
    return first == last ? 0 : queue[last - 1].end - queue[first].start;
  }

  bool fits(Index first, Index last) const { return column + width(first, last) < margin; }

  void run_check() {
    while (!queue.empty() && !fits(0, queue.size())) {
      const Index rest = process(0, queue.size());
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(rest));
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

  void emit(std::string_view s) {
    out += s;
    column += length(s);
  }

  void flush_pending() {
    emit(pending);
    pending.clear();
  }

  void break_line(BlockId b) {
    out += '\n';
    column = 0;
    emit(std::string(blocks[b].column, ' '));
    pending.clear();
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
        pending.clear();
        break;
    }
  }
};

Printer::Printer(Settings settings) : state_(std::make_unique<State>(settings)) {}
Printer::~Printer() = default;

void Printer::text(std::string_view t) {
  check(t.find('\n') == std::string_view::npos, "a text holds no line feed",
        "t.find('\\n') == npos", Place::here(unit));
  state_->receive_text(t);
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
