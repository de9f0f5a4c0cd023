/*
 * Base cases that end the recursion of the variadic m_assoc_in template.
 */
#include "analyser/map.hpp"

namespace sonavik::map {

kit::Record m_assoc_in(const kit::Record& m) {
  return m;
}

kit::Record m_assoc_in(const kit::Record& m, const Path& /*dangling*/) {
  return m;
}

}  // namespace sonavik::map
