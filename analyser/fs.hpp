#pragma once

#include <optional>
#include <type_traits>
#include <utility>

namespace sonavik::fs {

// Opens a resource, runs the body with it and closes it exactly once on every
// way out of the body. A failing close wins: over the body's value, and over
// the body's own failure, which is then dropped. A failing opener closes
// nothing.
template <typename Opener, typename Body>
auto with_open_sync(Opener&& open, Body&& body) {
  auto resource = std::forward<Opener>(open)();
  using Result = decltype(std::forward<Body>(body)(resource));
  if constexpr (std::is_void_v<Result>) {
    try {
      std::forward<Body>(body)(resource);
    } catch (...) {
      resource.close();
      throw;
    }
    resource.close();
  } else {
    std::optional<Result> value;
    try {
      value.emplace(std::forward<Body>(body)(resource));
    } catch (...) {
      resource.close();
      throw;
    }
    resource.close();
    return std::move(*value);
  }
}

}  // namespace sonavik::fs
