#include "analyser/id3v2.hpp"

namespace sonavik::id3v2 {

// Placeholder until the decoder lands.
kit::Record parse(const kit::Buffer& /*buf*/) { return kit::Record{}.put("id3v2-offset", 0); }

}  // namespace sonavik::id3v2
