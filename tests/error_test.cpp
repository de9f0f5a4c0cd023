/*
 * Tests sonavik::error, which turns a thrown exception into a Record with via, trace and cause
 * keys, and wraps it with arguments and options into a report. A kit::Failure chained to an inner
 * failure gives one via entry per link, outermost first, while trace and cause come from the
 * innermost link. Fields with no value are left out. Other exceptions reduce to a type symbol and,
 * for standard ones, their what() text.
 */
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "analyser/error.hpp"
#include "kit/failure.hpp"

namespace {

// A place refers to constant texts, as the builtins give them.
kit::Place place(const char* unit, const char* operation, const char* file, long line) {
  return kit::Place{unit, operation, file, line};
}

template <typename E>
std::exception_ptr raised(E e) {
  // make_exception_ptr stores the thrown object with its type E, so describe sees it just as a
  // catch of that exception would.
  return std::make_exception_ptr(std::move(e));
}

// Mirrors the Seq that describe writes for a Place: unit and operation as symbols, the file or
// nil, then the line as a Value.
kit::Value frame(const char* unit, const char* op, kit::Value file, int line) {
  return kit::Seq{kit::Symbol{unit}, kit::Symbol{op}, std::move(file), kit::Value(line)};
}

}  // namespace

TEST(error, a_failure_chain_lists_every_failure_and_traces_the_innermost) {
  const auto inner =
      raised(kit::Failure(kit::kinds::io, "disk gone", place("kit.io", "read_at", "io.cpp", 12)));
  // Passing inner as the last argument chains it behind the outer assertion failure, making a
  // two-link chain.
  const auto outer = raised(kit::Failure(kit::kinds::assertion, "Assert failed: x\n(< a b)",
                                         place("sonavik.mpeg", "parse", "mpeg.cpp", 40), inner));
  // via lists outer then inner, while trace holds only the innermost place and cause repeats the
  // innermost message. kinds::io and kinds::assertion appear as io-error and assertion-error.
  const kit::Record expected =
      kit::Record{}
          .put("via", kit::Seq{kit::Record{}
                                   .put("type", kit::Symbol{"assertion-error"})
                                   .put("message", "Assert failed: x\n(< a b)")
                                   .put("at", frame("sonavik.mpeg", "parse", "mpeg.cpp", 40)),
                               kit::Record{}
                                   .put("type", kit::Symbol{"io-error"})
                                   .put("message", "disk gone")
                                   .put("at", frame("kit.io", "read_at", "io.cpp", 12))})
          .put("trace", kit::Seq{frame("kit.io", "read_at", "io.cpp", 12)})
          .put("cause", "disk gone");
  EXPECT_EQ(sonavik::error::describe(outer), expected);
}

TEST(error, failures_without_message_place_or_file_leave_those_fields_out) {
  struct Case {
    const char* what;
    std::exception_ptr failure;
    kit::Record expected;
  };
  // An empty file text turns into nil in the frame, and a missing message drops both message and
  // cause. A standard exception has no place, so its trace is an empty Seq. A thrown int keeps
  // only its type symbol.
  const Case cases[] = {
      {"kit failure without message or file",
       raised(kit::Failure("silent", std::nullopt, place("u", "op", "", 3))),
       kit::Record{}
           .put("via", kit::Seq{kit::Record{}
                                    .put("type", kit::Symbol{"silent"})
                                    .put("at", frame("u", "op", kit::Nil{}, 3))})
           .put("trace", kit::Seq{frame("u", "op", kit::Nil{}, 3)})},
      {"standard exception", raised(std::runtime_error("boom")),
       kit::Record{}
           .put("via", kit::Seq{kit::Record{}
                                    .put("type", kit::Symbol{"std.runtime_error"})
                                    .put("message", "boom")})
           .put("trace", kit::Seq{})
           .put("cause", "boom")},
      {"anything else", raised(42),
       kit::Record{}
           .put("via", kit::Seq{kit::Record{}.put("type", kit::Symbol{"unknown-exception"})})
           .put("trace", kit::Seq{})},
  };
  for (const auto& c : cases) {
    // Labels any failure below with the case description.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sonavik::error::describe(c.failure), c.expected);
  }
}

TEST(error, the_report_holds_arguments_options_and_error_in_that_order) {
  const kit::Record args = kit::Record{}.put("file", "a.mp3");
  const kit::Record error = kit::Record{}.put("via", kit::Seq{}).put("trace", kit::Seq{});
  // The expected record is built with put in the order args, opts, error, the layout the report
  // must follow.
  const kit::Record report = sonavik::error::create_report(args, kit::Record{}, error);
  EXPECT_EQ(report, kit::Record{}.put("args", args).put("opts", kit::Record{}).put("error", error));
}
