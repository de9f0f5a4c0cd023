#include "analyser/app.hpp"
#include "kit/stub.hpp"
namespace sonavik::app {
kit::Record parse(const std::string&) { KIT_NOT_YET(); }
}  // namespace sonavik::app
