#include "kit/process.hpp"

#include <csignal>  // signal, SIGPIPE
#include <cstdlib>  // _Exit

#include <unistd.h>

#include "kit/failure.hpp"

namespace kit::process {

namespace {

std::string describe_one(std::exception_ptr failure, std::exception_ptr& cause) {
  cause = nullptr;
  try {
    std::rethrow_exception(failure);
  } catch (const Failure& f) {
    cause = f.cause();
    std::string line = f.kind();
    if (f.message()) line.append(": ").append(*f.message());
    const Place& at = f.where();
    line.append("\n  at ").append(at.unit).append("/").append(at.operation);
    line.append(" (").append(at.file).append(":").append(std::to_string(at.line)).append(")");
    return line;
  } catch (const std::exception& e) {
    return std::string("exception: ") + e.what();
  } catch (...) {
    return "unknown exception";
  }
}

// Best effort: when standard error itself is gone nothing else can be told.
void write_err(const std::string& text) {
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t put = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (put <= 0) return;
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace

std::string describe_unhandled(std::exception_ptr failure) {
  std::string text = "Unhandled failure: ";
  for (std::exception_ptr at = failure; at;) {
    std::exception_ptr cause;
    text += describe_one(at, cause);
    text += '\n';
    if (cause) text += "Caused by: ";
    at = cause;
  }
  return text;
}

int run(int argc, char** argv, Main main) {
  // A closed pipe on standard output must surface as a failed write, which
  // the program reports, not as a signal that ends it silently.
  std::signal(SIGPIPE, SIG_IGN);
  try {
    main(std::vector<std::string>(argv + 1, argv + argc));
    return 0;
  } catch (...) {
    try {
      write_err(describe_unhandled(std::current_exception()));
    } catch (...) {
      // Describing failed too (no memory left); the status still tells.
    }
    return 1;
  }
}

void exit_now(int status) {
  std::_Exit(status);
}

}  // namespace kit::process
