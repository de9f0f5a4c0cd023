// The line-breaking rules of the printer written out step by step, with
// every item owning its texts and no shortcut: slow and plain, so that the
// tuned printer can be held against it on any stream of operations.
#pragma once

#include <algorithm>  // max
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "kit/pretty.hpp"
#include "kit/utf8.hpp"

namespace pretty_reference {

using kit::pretty::Newline;
using kit::pretty::Settings;

// Writes output directly until the first newline call. After that, every operation becomes a
// queued Item whose position range is counted in UTF-16 code units, and check() settles items from
// the front whenever the whole queue no longer fits on the current line. Blocks form a tree
// through parent indexes, with block 0 as the root.
class Printer {
 public:
  // Both values clamp at 0. Settings{20, 10} gives margin 20 and miser column 10, from which block
  // contents count as miser.
  explicit Printer(Settings s)
      : margin_(static_cast<std::size_t>(std::max(s.right_margin, 0))),
        miser_column_(static_cast<std::size_t>(std::max(s.right_margin - s.miser_width, 0))),
        blocks_{Block{0, "", ""}} {}

  // Trailing spaces, tabs, vertical tabs, form feeds and carriage returns become the tail. The
  // tail is held in pending_ and written only when another item follows on the same line, so a
  // break never leaves it at a line end. A queued item still measures the whole text, tail
  // included.
  void text(std::string_view t) {
    const std::size_t cut = t.find_last_not_of(" \t\v\f\r");
    const std::string body(cut == std::string_view::npos ? "" : t.substr(0, cut + 1));
    const std::string tail(t.substr(body.size()));
    if (!queued_) {
      emit(pending_);
      emit(body);
      pending_ = tail;
      return;
    }
    append(Item{Kind::text, 0, 0, 0, body, tail, {}}, t);
  }

  // When output is direct, the block's column is where its contents start, just after the prefix.
  // A queued block gets its column when emit_items writes its start item.
  void begin(std::string_view prefix, std::string_view suffix) {
    blocks_.push_back(Block{innermost_, std::string(prefix), std::string(suffix)});
    innermost_ = blocks_.size() - 1;
    if (!queued_) {
      emit(pending_);
      pending_.clear();
      emit(prefix);
      blocks_[innermost_].column = column_;
      return;
    }
    append(Item{Kind::start, innermost_, 0, 0, {}, {}, {}}, prefix);
  }

  void end() {
    const Block& b = blocks_[innermost_];
    const std::size_t parent = b.parent;
    if (!queued_) {
      emit(pending_);
      pending_.clear();
      emit(b.suffix);
    } else {
      append(Item{Kind::end, innermost_, 0, 0, {}, {}, {}}, b.suffix);
    }
    innermost_ = parent;
  }

  void newline(Newline kind) {
    // The first newline switches the printer to queueing for the rest of the stream. The item has
    // zero width and belongs to the innermost block.
    queued_ = true;
    append(Item{Kind::newline, innermost_, 0, 0, {}, {}, kind}, "");
  }

  // Settles whatever no longer fits, writes the rest as it stands plus any held-back whitespace,
  // then ends the output with a line feed.
  std::string finish() {
    check();
    emit_items(0, queue_.size());
    emit(pending_);
    out_ += '\n';
    return out_;
  }

 private:
  struct Block {
    std::size_t parent;
    std::string prefix;
    std::string suffix;
    std::size_t column = 0;
    // Set once a line breaks in this block or in any block inside it.
    bool broken = false;
    // Set when a nested block broke after this block's own last break; it forces fill newlines of
    // this block to break.
    bool inner_break = false;
  };
  enum class Kind { text, start, end, newline };
  struct Item {
    Kind kind;
    std::size_t block;
    // Running positions, so the width of any item range is one subtraction, as width() does.
    std::size_t start;
    std::size_t end;
    std::string body;
    std::string tail;
    Newline newline;
  };

  void append(Item item, std::string_view text) {
    item.start = position_;
    position_ += kit::utf8::utf16_length(text);
    item.end = position_;
    queue_.push_back(std::move(item));
    check();
  }

  std::size_t width(std::size_t first, std::size_t last) const {
    return first == last ? 0 : queue_[last - 1].end - queue_[first].start;
  }
  bool fits(std::size_t first, std::size_t last) const {
    return column_ + width(first, last) < margin_;
  }

  // Repeats until the remaining queue fits after column_, dropping from the front the items that
  // process has settled.
  void check() {
    while (!queue_.empty() && !fits(0, queue_.size())) {
      const std::size_t rest = process(0, queue_.size());
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(rest));
    }
  }

  // The root strictly encloses every other block, and no block encloses itself.
  bool strictly_encloses(std::size_t outer, std::size_t b) const {
    while (b != 0) {
      b = blocks_[b].parent;
      if (b == outer) return true;
    }
    return false;
  }

  // Returns how many items from first on are settled. The newline's section runs up to the next
  // newline of a strictly enclosing block. Its subsection stops earlier, at the next newline of
  // the same block or an enclosing one.
  std::size_t process(std::size_t first, std::size_t last) {
    std::size_t n = first;
    while (n < last && queue_[n].kind != Kind::newline)
      ++n;
    emit_items(first, n);
    if (n == last) return last;
    const std::size_t b = queue_[n].block;
    std::size_t section_end = n + 1;
    while (section_end < last && !(queue_[section_end].kind == Kind::newline &&
                                   strictly_encloses(queue_[section_end].block, b)))
      ++section_end;
    std::size_t subsection_end = n + 1;
    while (subsection_end < last && !(queue_[subsection_end].kind == Kind::newline &&
                                      (queue_[subsection_end].block == b ||
                                       strictly_encloses(queue_[subsection_end].block, b))))
      ++subsection_end;
    const Block& block = blocks_[b];
    const bool linear = block.broken || !fits(n + 1, section_end);
    const bool miser = block.column >= miser_column_ && linear;
    bool breaks = true;
    switch (queue_[n].newline) {
      case Newline::linear:
        breaks = linear;
        break;
      case Newline::miser:
        breaks = miser;
        break;
      case Newline::fill:
        breaks = block.inner_break || !fits(n + 1, subsection_end) || miser;
        break;
      case Newline::mandatory:
        break;
    }
    if (breaks) break_line(b);
    // A newline that does not break stays in the queue to be decided again.
    const std::size_t rest = breaks ? n + 1 : n;
    if (fits(rest, last)) return rest;
    // If the rest still overflows, the section is settled on its own. If that settles nothing, the
    // section is written out as it stands.
    const std::size_t inner = process(n + 1, section_end);
    if (inner != n + 1) return inner;
    emit_items(n + 1, section_end);
    return section_end;
  }

  void emit(std::string_view s) {
    out_ += s;
    column_ += kit::utf8::utf16_length(s);
  }

  // Indents to the block's content column and drops the held-back whitespace. It then marks every
  // enclosing block up to the root as broken and inner-broken.
  void break_line(std::size_t b) {
    out_ += '\n';
    column_ = 0;
    emit(std::string(blocks_[b].column, ' '));
    pending_.clear();
    blocks_[b].inner_break = false;
    blocks_[b].broken = true;
    for (std::size_t o = b; o != 0;) {
      o = blocks_[o].parent;
      blocks_[o].broken = true;
      blocks_[o].inner_break = true;
    }
  }

  void emit_items(std::size_t first, std::size_t last) {
    for (std::size_t i = first; i < last; ++i) {
      const Item& item = queue_[i];
      if (item.kind != Kind::newline) {
        emit(pending_);
        pending_.clear();
      }
      Block& block = blocks_[item.block];
      switch (item.kind) {
        case Kind::text:
          emit(item.body);
          pending_ = item.tail;
          break;
        case Kind::start:
          emit(block.prefix);
          block.column = column_;
          break;
        case Kind::end:
          emit(block.suffix);
          break;
        case Kind::newline:
          // A mandatory newline always breaks, and a linear or miser one breaks only in a broken
          // block. Otherwise the newline is written as its pending whitespace.
          if (item.newline == Newline::mandatory ||
              (item.newline != Newline::fill && block.broken)) {
            break_line(item.block);
          } else {
            emit(pending_);
          }
          pending_.clear();
          break;
      }
    }
  }

  std::size_t margin_;
  std::size_t miser_column_;
  std::string out_;
  std::size_t column_ = 0;
  // Trailing whitespace of the last text, not yet written.
  std::string pending_;
  bool queued_ = false;
  std::size_t position_ = 0;
  std::deque<Item> queue_;
  // Every block ever begun, indexed by id and never removed, so the block indexes stored in items
  // stay valid.
  std::vector<Block> blocks_;
  std::size_t innermost_ = 0;
};

}  // namespace pretty_reference
