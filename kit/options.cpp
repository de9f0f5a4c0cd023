#include "kit/options.hpp"
#include "kit/stub.hpp"
namespace kit::options {
Result parse(std::span<const std::string>, std::span<const Spec>) { KIT_NOT_YET(); }
std::string summary(std::span<const Spec>) { KIT_NOT_YET(); }
}  // namespace kit::options
