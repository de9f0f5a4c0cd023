// The process entry: runs the program's main operation and turns a failure
// that nothing else handled into a description on standard error and
// status 1, so the process never ends by std::terminate or by a signal of
// its own making.
#pragma once

#include <exception>
#include <string>
#include <vector>

namespace kit::process {

using Main = void (*)(const std::vector<std::string>& args);

// Arguments are passed without the command name. Returns the status for
// `main` to return: 0 when `main` returned, 1 when a failure escaped it.
int run(int argc, char** argv, Main main);

// Ends the process at once with `status`: no destructors, no atexit
// handlers. Everything the program prints is already written by then.
[[noreturn]] void exit_now(int status);

// The text that `run` prints for a failure that escaped: one line per
// failure of the cause chain, with its kind, message and where it was raised.
std::string describe_unhandled(std::exception_ptr failure);

}  // namespace kit::process
