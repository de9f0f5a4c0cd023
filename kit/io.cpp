#include "kit/io.hpp"

#include <cerrno>
#include <cstring>  // strerror
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>  // fstat, to refuse directories
#include <unistd.h>

#include "kit/failure.hpp"

namespace kit::io {

namespace {

constexpr std::string_view unit = "kit.io";

std::string with_reason(std::string_view what, int error) {
  std::string text(what);
  text.append(" (").append(std::strerror(error)).append(")");
  return text;
}

std::string descriptor_name(int fd) {
  if (fd == stdout_fd) return "standard output";
  if (fd == stderr_fd) return "standard error";
  return "descriptor " + std::to_string(fd);
}

void write_to(int fd, std::string_view text, std::string_view what) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    const int error = put < 0 ? errno : 0;
    if (error == EINTR) continue;
    if (error != 0) {
      throw Failure(kinds::io, with_reason("Cannot write to " + std::string(what), error),
                    Place::here(unit));
    }
    text.remove_prefix(static_cast<std::size_t>(put));
  }
}

// Closes a descriptor that a failure is already leaving behind.
void close_quietly(int fd) {
  if (fd >= 0) ::close(fd);
}

// ::open for reading. A blocking open of a FIFO waits until some process
// opens it for writing, possibly for ever; opened without blocking it returns
// at once, and clearing the flag then makes every read block as before (no
// effect on regular files).
int open_without_waiting(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fd;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    const int error = errno;
    close_quietly(fd);
    errno = error;
    return -1;
  }
  return fd;
}

}  // namespace

File File::open_read(const std::string& path) {
  const int fd = open_without_waiting(path);
  if (fd < 0) {
    throw Failure(kinds::file_not_found, with_reason(path, errno), Place::here(unit));
  }
  // Linux opens a directory for reading; it has no bytes to give.
  struct stat info {};
  const int error = ::fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
  if (error != 0) {
    close_quietly(fd);
    throw Failure(kinds::file_not_found, with_reason(path, error), Place::here(unit));
  }
  return File(fd, path);
}

File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

File::~File() {
  close_quietly(fd_);
}

std::size_t File::read(std::span<std::uint8_t> into) {
  ssize_t got = 0;
  do {
    got = ::read(fd_, into.data(), into.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int error = errno;
    throw Failure(kinds::io, with_reason("Cannot read " + path_, error), Place::here(unit));
  }
  return static_cast<std::size_t>(got);
}

std::size_t File::read_at(std::span<std::uint8_t> into, std::int64_t offset) {
  ssize_t got = 0;
  do {
    got = ::pread(fd_, into.data(), into.size(), static_cast<off_t>(offset));
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    const int error = errno;
    throw Failure(
        kinds::io,
        with_reason("Cannot read " + path_ + " at offset " + std::to_string(offset), error),
        Place::here(unit));
  }
  return static_cast<std::size_t>(got);
}

void File::close() {
  // Retrying a failed close could close a descriptor that another open
  // has reused, so the file counts as closed whatever the outcome.
  const int fd = std::exchange(fd_, -1);
  if (fd >= 0 && ::close(fd) != 0) {
    const int error = errno;
    throw Failure(kinds::io, with_reason("Cannot close " + path_, error), Place::here(unit));
  }
}

void write_all(int fd, std::string_view text) {
  write_to(fd, text, descriptor_name(fd));
}

void write_file(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    const int error = errno;
    throw Failure(kinds::io, with_reason("Cannot create " + path, error), Place::here(unit));
  }
  try {
    write_to(fd, text, path);
  } catch (...) {
    close_quietly(fd);
    throw;
  }
  if (::close(fd) != 0) {
    const int error = errno;
    throw Failure(kinds::io, with_reason("Cannot close " + path, error), Place::here(unit));
  }
}

}  // namespace kit::io
