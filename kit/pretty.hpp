// A pretty printer in the style of Oppen and of Lisp's XP: logical blocks,
// conditional newlines of four kinds, and a right margin. Writers turn their
// values into these operations; only the printer measures lines.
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
