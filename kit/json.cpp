#include "kit/json.hpp"
#include "kit/stub.hpp"
namespace kit::json {
std::string quote(std::string_view) { KIT_NOT_YET(); }
std::string pretty(const Value&, pretty::Settings) { KIT_NOT_YET(); }
}  // namespace kit::json
