/*
 * Tests sonavik::fs::with_open_sync, which calls an opener, runs a body on the opened resource and
 * then closes it. A Fake resource logs each step into a shared vector and can throw from close.
 * The log shows whether close ran once, and the result shows which value or exception came out.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "analyser/fs.hpp"

namespace {

// A resource that logs what happens to it and can fail its close.
struct Fake {
  // Points into the Outcome's log, so the Fake returned by the opener still writes to the same
  // vector.
  std::vector<std::string>* log;
  bool close_fails;
  void close() {
    log->push_back("close");
    if (close_fails) throw std::runtime_error("close failed");
  }
};

struct Outcome {
  std::vector<std::string> log;
  std::string result;  // the body's value or the message that escaped
};

Outcome run(bool open_fails, bool body_fails, bool close_fails) {
  Outcome o;
  try {
    // Gets either the body's value or, through the catch below, the message of the exception that
    // escaped.
    o.result = sonavik::fs::with_open_sync(
        [&] {
          o.log.push_back("open");
          if (open_fails) throw std::runtime_error("open failed");
          return Fake{&o.log, close_fails};
        },
        [&](Fake&) {
          o.log.push_back("body");
          if (body_fails) throw std::runtime_error("body failed");
          return std::string("value");
        });
  } catch (const std::runtime_error& e) {
    o.result = e.what();
  }
  return o;
}

}  // namespace

TEST(fs, the_resource_is_closed_once_on_every_way_out_and_a_failing_close_wins) {
  struct Case {
    bool open_fails, body_fails, close_fails;
    std::vector<std::string> log;
    std::string result;
  };
  // A failing close wins over a failing body, and when open throws, neither body nor close runs.
  const std::vector<Case> cases{
      {false, false, false, {"open", "body", "close"}, "value"},
      {false, true, false, {"open", "body", "close"}, "body failed"},
      {false, false, true, {"open", "body", "close"}, "close failed"},
      {false, true, true, {"open", "body", "close"}, "close failed"},
      {true, false, false, {"open"}, "open failed"},
  };
  for (const auto& c : cases) {
    const Outcome o = run(c.open_fails, c.body_fails, c.close_fails);
    SCOPED_TRACE(c.result);
    EXPECT_EQ(o.log, c.log);
    EXPECT_EQ(o.result, c.result);
  }
}

TEST(fs, a_body_without_a_value_still_closes) {
  std::vector<std::string> log;
  // A body returning void still leads to close, and the call's result is not used.
  sonavik::fs::with_open_sync(
      [&] {
        return Fake{&log, false};
      },
      [&](Fake&) { log.push_back("body"); });
  EXPECT_EQ(log, (std::vector<std::string>{"body", "close"}));
}
