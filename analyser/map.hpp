#pragma once

#include <utility>
#include <vector>

#include "kit/value.hpp"

namespace sonavik::map {

using Path = std::vector<kit::Name>;

// With no pair left, the record itself; a trailing path without a value is
// dropped.
kit::Record m_assoc_in(const kit::Record& m);
kit::Record m_assoc_in(const kit::Record& m, const Path& dangling);

// Applies put-in once per path/value pair, in order: a later pair that
// reaches the same place overwrites an earlier one.
template <typename V, typename... Rest>
kit::Record m_assoc_in(const kit::Record& m, const Path& path, V&& value, Rest&&... kvvp) {
  return m_assoc_in(m.put_in(path, kit::Value(std::forward<V>(value))),
                    std::forward<Rest>(kvvp)...);
}

}  // namespace sonavik::map
