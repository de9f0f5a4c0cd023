/*
 * Passes the process arguments and cli::main to kit::process::run.
 */
#include "analyser/cli.hpp"
#include "kit/process.hpp"

int main(int argc, char** argv) {
  return kit::process::run(argc, argv, sonavik::cli::main);
}
