#include "analyser/xing.hpp"

namespace sonavik::xing {

// Placeholder until the decoder lands.
kit::Record parse(const kit::Buffer& /*frame*/, const kit::Record& record) { return record; }

}  // namespace sonavik::xing
