#include "kit/edn.hpp"
#include "kit/stub.hpp"
namespace kit::edn {
std::string quote(std::string_view) { KIT_NOT_YET(); }
std::string pretty(const Value&, pretty::Settings) { KIT_NOT_YET(); }
}  // namespace kit::edn
