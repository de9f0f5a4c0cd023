#include "analyser/error.hpp"
#include "kit/stub.hpp"
namespace sonavik::error {
void write_report(const kit::Record&) { KIT_NOT_YET(); }
}  // namespace sonavik::error
