#include "analyser/cli.hpp"
#include "kit/stub.hpp"
namespace sonavik::cli {
void main(const std::vector<std::string>&) { KIT_NOT_YET(); }
}  // namespace sonavik::cli
