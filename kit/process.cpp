#include "kit/process.hpp"
#include <cstdlib>
namespace kit::process {
int run(int argc, char** argv, Main main) {
  main(std::vector<std::string>(argv + 1, argv + argc));
  return 0;
}
void exit_now(int status) { std::_Exit(status); }
}  // namespace kit::process
