#include "kit/io.hpp"
#include "kit/stub.hpp"
namespace kit::io {
File File::open_read(const std::string&) { KIT_NOT_YET(); }
File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
File::~File() = default;
std::size_t File::read(std::span<std::uint8_t>) { KIT_NOT_YET(); }
std::size_t File::read_at(std::span<std::uint8_t>, std::int64_t) { KIT_NOT_YET(); }
void File::close() { KIT_NOT_YET(); }
void write_all(int, std::string_view) { KIT_NOT_YET(); }
void write_file(const std::string&, std::string_view) { KIT_NOT_YET(); }
}  // namespace kit::io
