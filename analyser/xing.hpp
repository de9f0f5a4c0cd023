#pragma once

#include "kit/layout.hpp"
#include "kit/value.hpp"

namespace sonavik::xing {

kit::Record parse(const kit::Buffer& frame, const kit::Record& record);

}  // namespace sonavik::xing
