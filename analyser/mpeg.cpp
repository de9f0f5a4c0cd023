#include "analyser/mpeg.hpp"

namespace sonavik::mpeg {

// Placeholder until the decoder lands.
kit::Record parse(const kit::Buffer& /*frame*/, const kit::Record& record) { return record; }

}  // namespace sonavik::mpeg
