#include "analyser/lame.hpp"

namespace sonavik::lame {

// Placeholder until the decoder lands.
kit::Record parse(const kit::Buffer& /*frame*/, const kit::Record& record) { return record; }

}  // namespace sonavik::lame
