// The process entry: runs the program's main operation and turns a failure
// that nothing else handled into a description on standard error and
// status 1, so the process never ends by std::terminate.
#pragma once

#include <string>
#include <vector>

namespace kit::process {

using Main = void (*)(const std::vector<std::string>& args);

// Arguments are passed without the command name.
int run(int argc, char** argv, Main main);

// Ends the process at once with `status`.
[[noreturn]] void exit_now(int status);

}  // namespace kit::process
