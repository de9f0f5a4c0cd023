// Temporary: marks code that has not been written yet. Removed once every
// unit is in.
#pragma once
#include "kit/failure.hpp"
#define KIT_NOT_YET() throw ::kit::Failure("not-yet", "not built yet", ::kit::Place::here("stub"))
