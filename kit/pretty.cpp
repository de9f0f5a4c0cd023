#include "kit/pretty.hpp"
#include "kit/stub.hpp"
namespace kit::pretty {
struct Printer::State {};
Printer::Printer(Settings) {}
Printer::~Printer() = default;
void Printer::text(std::string_view) { KIT_NOT_YET(); }
void Printer::begin(std::string_view, std::string_view) { KIT_NOT_YET(); }
void Printer::end() { KIT_NOT_YET(); }
void Printer::newline(Newline) { KIT_NOT_YET(); }
std::string Printer::finish() { KIT_NOT_YET(); }
}  // namespace kit::pretty
