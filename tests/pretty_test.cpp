#include <gtest/gtest.h>

#include <cctype>    // isspace
#include <iterator>  // size
#include <random>
#include <string>
#include <string_view>

#include "kit/failure.hpp"
#include "kit/pretty.hpp"
#include "pretty_reference.hpp"

namespace {

using kit::pretty::Newline;
using kit::pretty::Printer;
using kit::pretty::Settings;

constexpr Settings real{72, 40};
// Miser mode from column 10 on.
constexpr Settings narrow{20, 10};

// Lays out an s-expression: each list a block "(" ")", its elements
// separated by a space and a newline of the given kind.
std::string sexp(std::string_view form, Newline kind, Settings settings) {
  Printer p(settings);
  bool first = true;
  std::size_t i = 0;
  while (i < form.size()) {
    const char c = form[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c != ')' && !first) {
      p.text(" ");
      p.newline(kind);
    }
    if (c == '(') {
      p.begin("(", ")");
      first = true;
      ++i;
    } else if (c == ')') {
      p.end();
      first = false;
      ++i;
    } else {
      const std::size_t end = form.find_first_of("() \n", i);
      p.text(form.substr(i, end - i));
      first = false;
      i = end;
    }
  }
  return p.finish();
}

constexpr std::string_view fact = "(defun fact (n) (if (< n 2) 1 (* n (fact (- n 1)))))";

}  // namespace

TEST(pretty, keeps_linear_blocks_whole_when_they_fit_and_breaks_each_newline_otherwise) {
  EXPECT_EQ(sexp(fact, Newline::linear, real),
            "(defun fact (n) (if (< n 2) 1 (* n (fact (- n 1)))))\n");
  // The last line is 20 columns: the space before a newline is not measured.
  EXPECT_EQ(sexp(fact, Newline::linear, narrow), R"((defun
 fact
 (n)
 (if
  (< n 2)
  1
  (*
   n
   (fact (- n 1)))))
)");
}

TEST(pretty, fills_each_line_with_as_many_elements_as_fit) {
  constexpr std::string_view numbers = "(1 22 333 4444 1 22 333 4444 1 22 333 4444)";
  EXPECT_EQ(sexp(numbers, Newline::fill, real), std::string(numbers) + "\n");
  EXPECT_EQ(sexp(numbers, Newline::fill, narrow), R"((1 22 333 4444 1 22
 333 4444 1 22 333
 4444)
)");
  EXPECT_EQ(sexp(numbers, Newline::linear, narrow), R"((1
 22
 333
 4444
 1
 22
 333
 4444
 1
 22
 333
 4444)
)");
}

TEST(pretty, breaks_a_fill_newline_that_follows_a_broken_inner_block) {
  const auto stream = [](int inner_elements) {
    Printer p(narrow);
    p.begin("[", "]");
    p.text("x ");
    p.newline(Newline::fill);
    p.begin("(", ")");
    for (int i = 0; i < inner_elements; ++i) {
      if (i > 0) {
        p.text(" ");
        p.newline(Newline::linear);
      }
      p.text("yyyy");
    }
    p.end();
    for (std::string_view t : {"z", "wwwwwwwwwwwwwww"}) {
      p.text(" ");
      p.newline(Newline::fill);
      p.text(t);
    }
    p.end();
    return p.finish();
  };
  // "z" would fit after the list; it moves because the list broke.
  EXPECT_EQ(stream(5), R"([x
 (yyyy
  yyyy
  yyyy
  yyyy
  yyyy)
 z wwwwwwwwwwwwwww]
)");
  EXPECT_EQ(stream(2), R"([x (yyyy yyyy) z
 wwwwwwwwwwwwwww]
)");
}

TEST(pretty, breaks_miser_newlines_only_in_blocks_that_start_far_right) {
  EXPECT_EQ(sexp("(abcdefghi (1 22 333 4444))", Newline::miser, narrow), R"((abcdefghi (1
            22
            333
            4444))
)");
  // Starting left of margin minus miser width, nothing breaks, however long.
  EXPECT_EQ(sexp("(a (1 22 333 4444 55555 666666))", Newline::miser, narrow),
            "(a (1 22 333 4444 55555 666666))\n");
  EXPECT_EQ(sexp("(a (1 22 333 4444 55555 666666))", Newline::miser, real),
            "(a (1 22 333 4444 55555 666666))\n");
}

TEST(pretty, breaks_at_a_mandatory_newline_even_when_everything_fits) {
  {
    Printer p(real);
    p.text("x \t");
    p.newline(Newline::mandatory);
    p.text("y");
    EXPECT_EQ(p.finish(), "x\ny\n");
  }
  {
    // The line continues at the column where the block's contents start.
    Printer p(real);
    p.begin("[", "]");
    p.text("k: ");
    p.begin("{", "}");
    p.text("a");
    p.newline(Newline::mandatory);
    p.text("b");
    p.end();
    p.end();
    EXPECT_EQ(p.finish(), "[k: {a\n     b}]\n");
  }
  {
    // A linear newline of the same block stays unbroken while its section fits.
    Printer p(real);
    p.begin("(", ")");
    p.text("a ");
    p.newline(Newline::linear);
    p.text("b");
    p.newline(Newline::mandatory);
    p.text("c");
    p.end();
    EXPECT_EQ(p.finish(), "(a b\n c)\n");
  }
}

TEST(pretty, counts_columns_in_utf16_code_units) {
  const auto two_words = [](std::string_view a, std::string_view b) {
    Printer p(Settings{10, 40});
    p.begin("", "");
    p.text(std::string(a) + " ");
    p.newline(Newline::linear);
    p.text(b);
    p.end();
    return p.finish();
  };
  // Five and three columns although they take twice as many bytes.
  EXPECT_EQ(two_words("\u00e9\u00e9\u00e9\u00e9\u00e9", "\u00e9\u00e9\u00e9"),
            "\u00e9\u00e9\u00e9\u00e9\u00e9 \u00e9\u00e9\u00e9\n");
  // Characters above U+FFFF take two columns each: six and four.
  EXPECT_EQ(two_words("\U0001F600\U0001F600\U0001F600", "\U0001F600\U0001F600"),
            "\U0001F600\U0001F600\U0001F600\n\U0001F600\U0001F600\n");
}

TEST(pretty, writes_text_straight_through_until_the_first_newline) {
  Printer p(Settings{5, 40});
  p.begin("<", ">");
  p.text("much longer than the margin");
  p.end();
  EXPECT_EQ(p.finish(), "<much longer than the margin>\n");
}

TEST(pretty, refuses_a_block_end_without_a_start_and_a_text_with_a_line_feed) {
  Printer unbalanced;
  EXPECT_THROW(unbalanced.end(), kit::Failure);
  Printer multiline;
  EXPECT_THROW(multiline.text("a\nb"), kit::Failure);
}

TEST(pretty, lays_out_any_stream_of_operations_as_the_rules_written_out_step_by_step_do) {
  // Random streams of texts (with trailing whitespace and characters of one,
  // two and four bytes), blocks with and without prefix and suffix, and
  // newlines of every kind, at random margins.
  constexpr std::string_view texts[] = {"a", "bb", "ccc ", "dddd  ",       " ",
                                        "",  "\t", "x y",  "\u00e9\u00e9", "\U0001F600",
                                        ",", ", ", ":",    "\"key\":",     "longer word"};
  constexpr std::string_view fixes[] = {"", "", "", "(", "[", "{", "<<"};
  std::mt19937 random(20261217);
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  for (int stream = 0; stream < 20000; ++stream) {
    const Settings settings{static_cast<int>(pick(40) + 5), static_cast<int>(pick(30))};
    Printer tuned(settings);
    pretty_reference::Printer reference(settings);
    int depth = 0;
    const std::size_t operations = pick(60);
    for (std::size_t i = 0; i < operations; ++i) {
      const std::size_t roll = pick(10);
      if (roll < 4) {
        const std::string_view t = texts[pick(std::size(texts))];
        tuned.text(t);
        reference.text(t);
      } else if (roll < 6) {
        const std::string_view prefix = fixes[pick(std::size(fixes))];
        const std::string_view suffix = fixes[pick(std::size(fixes))];
        tuned.begin(prefix, suffix);
        reference.begin(prefix, suffix);
        ++depth;
      } else if (roll < 8 && depth > 0) {
        tuned.end();
        reference.end();
        --depth;
      } else {
        const auto kind = static_cast<Newline>(pick(4));
        tuned.newline(kind);
        reference.newline(kind);
      }
    }
    for (; depth > 0; --depth) {
      tuned.end();
      reference.end();
    }
    ASSERT_EQ(tuned.finish(), reference.finish()) << "stream " << stream;
  }
}
