#pragma once

#include "kit/layout.hpp"
#include "kit/value.hpp"

namespace sonavik::lame {

kit::Record parse(const kit::Buffer& frame, const kit::Record& record);

}  // namespace sonavik::lame
