// A pretty printer in the style of Oppen and of Lisp's XP: logical blocks with
// prefix and suffix, conditional newlines of four kinds, a right margin.
// Writers turn their values into these operations; only the printer measures.
//
// Algorithm: output goes straight through until the first conditional
// newline; from then on every operation becomes a queued item with a start
// and end position in one running count of columns. After each item arrives,
// while the queue does not fit in the rest of the line, its first newline is
// decided: a linear one breaks when its block is broken or its section (up to
// the next newline of an enclosing block) does not fit; fill looks only at
// its subsection (up to the next newline of its own block); miser behaves as
// linear once its block starts at or past margin minus miser width. A section
// that still does not fit is decided the same way, recursively. Breaking a
// block marks every enclosing block broken.
//
// Cost: each arriving item may scan the queue's newlines, so O(items x queue
// length); the queue stays about one line long. Items are plain data: every
// text they write lives in one buffer, and each text is measured once, when
// it arrives. A block start without prefix or an end without suffix takes no
// column, so it rides on the text beside it instead of queuing an item, and
// a text joins the text before it when nothing lies between them.
//
// Deviations from XP: a section is judged on the items queued so far, not on
// the whole section; a newline still queued when the rest fits is written
// without a decision, so a fill newline there never breaks; a mandatory
// newline does not by itself break the blocks around it; there are no
// explicit indentation changes or per-line prefixes, so a block's indentation
// is its start column. Columns count UTF-16 code units.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace kit::pretty {

enum class Newline { linear, fill, miser, mandatory };

struct Settings {
  int right_margin = 72;
  int miser_width = 40;
};

class Printer {
 public:
  explicit Printer(Settings settings = {});
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // A text without line feeds. Its trailing whitespace stays pending and
  // vanishes when the line breaks right after it.
  void text(std::string_view t);
  void begin(std::string_view prefix, std::string_view suffix);
  void end();
  void newline(Newline kind);
  // Ends the output with a line feed and returns the whole text.
  std::string finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace kit::pretty
