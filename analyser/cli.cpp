/*
 * Turns the command line into a decision record, runs at most one analysis and ends the process.
 * The decision holds either an exit-message (usage, help or option errors) or the file argument
 * with the options. When an exit-message is present, main_ prints it and ends the process through
 * exit. Otherwise process prints the JSON, or writes the error report and returns status 2, and
 * only a nonzero status reaches exit.
 */
#include "analyser/cli.hpp"

#include <exception>

#include "analyser/app.hpp"
#include "analyser/error.hpp"
#include "kit/failure.hpp"
#include "kit/io.hpp"
#include "kit/json.hpp"
#include "kit/process.hpp"

namespace sonavik::cli {

namespace {

constexpr std::string_view unit = "sonavik.cli";

// The separator goes only between parts, so {"a","b","c"} with ' ' gives "a b c" and an empty span
// gives the empty string.
template <typename Text>
std::string join(std::span<const Text> parts, char separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

std::string join_lines(std::span<const std::string_view> lines) {
  return join(lines, '\n');
}

// Throws missing-value when the arguments record has no string file entry; process calls this
// inside its try, so the failure is reported like any analysis failure.
const std::string& file_of(const kit::Record& arguments) {
  if (const auto* text = arguments.find_as<std::string>(keys::file)) return *text;
  throw kit::Failure(kit::kinds::missing_value, "No file argument", kit::Place::here(unit));
}

// Lets main_ pass empty records when the decision holds no arguments or options.
const kit::Record& record_or(const kit::Record& decision, const kit::Name& key,
                             const kit::Record& fallback) {
  const auto* r = decision.find_as<kit::Record>(key);
  return r ? *r : fallback;
}

}  // namespace

std::string usage_message(std::string_view summary) {
  const std::array<std::string_view, 4> lines{"Usage: sonavik [options] <file>", "",
                                              "Options:", summary};
  return join_lines(lines);
}

std::string error_message(const std::vector<std::string>& errors) {
  std::vector<std::string_view> lines{"The following errors occurred while parsing the command:",
                                      ""};
  lines.insert(lines.end(), errors.begin(), errors.end());
  return join_lines(lines);
}

kit::Record parse_args(std::span<const std::string> args) {
  const kit::options::Result parsed = kit::options::parse(args, option_specs);
  const kit::Record none;
  // Help is checked before option errors and the argument count, and only this branch sets help?,
  // which makes the exit status 0.
  if (kit::truthy(parsed.options.get("help"))) {
    return none.put(keys::exit_message, usage_message(parsed.summary)).put(keys::is_help, true);
  }
  if (parsed.errors) return none.put(keys::exit_message, error_message(*parsed.errors));
  // Exactly one positional argument is accepted; zero, or two or more, fall through to the plain
  // usage message, which exits with status 1.
  if (parsed.arguments.size() == 1) {
    return none.put(keys::arguments, kit::Record{}.put(keys::file, parsed.arguments.front()))
        .put(keys::options, parsed.options);
  }
  return none.put(keys::exit_message, usage_message(parsed.summary));
}

void pprint(const kit::Value& x) {
  kit::io::write_all(kit::io::stdout_fd, kit::json::pretty(x));
}

void println_err(const std::vector<std::string>& values) {
  std::string line = join(std::span<const std::string>(values), ' ');
  line += '\n';
  kit::io::write_all(kit::io::stderr_fd, line);
}

void exit(std::int64_t status, const std::string& message) {
  if (status == 0) {
    kit::io::write_all(kit::io::stdout_fd, message + "\n");
  } else {
    println_err({message});
  }
  kit::process::exit_now(static_cast<int>(status));
}

ExitPair process(const kit::Record& arguments, const kit::Record& options) {
  // Captured in the handler so that the reporting below runs after the catch block has ended.
  std::exception_ptr failure;
  try {
    pprint(app::parse(file_of(arguments)));
    return {0, ""};
  } catch (...) {
    failure = std::current_exception();
  }
  // Outside the guarded region: a failure while reporting is not handled.
  error::write_report(error::create_report(arguments, options, error::describe(failure)));
  return {2, std::string(failure_message)};
}

void main_(const std::vector<std::string>& args) {
  const kit::Record decision = parse_args(args);
  const kit::Value exit_message = decision.get(keys::exit_message);
  if (kit::truthy(exit_message)) {
    const auto* text = exit_message.as<std::string>();
    // Without help? the status is 1; exit never returns, so process does not run.
    exit(kit::truthy(decision.get(keys::is_help)) ? 0 : 1, text ? *text : std::string());
  }
  const kit::Record none;
  const auto [status, message] =
      process(record_or(decision, keys::arguments, none), record_or(decision, keys::options, none));
  // Status 0 prints nothing more here, since pprint already wrote the JSON.
  if (status != 0) exit(status, message);
}

void main(const std::vector<std::string>& args) {
  main_(args);
}

}  // namespace sonavik::cli
