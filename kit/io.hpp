// File access and the standard streams, straight over the POSIX calls (no
// stdio, no iostreams: nothing to initialise at start-up), with failures
// raised as kit::Failure.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kit::io {

inline constexpr int stdout_fd = 1;
inline constexpr int stderr_fd = 2;

// A file opened for reading only. The destructor closes a file that is still
// open and ignores the outcome; `close` reports it.
class File {
 public:
  // Raises file-not-found "NAME (REASON)" when the path cannot be opened for
  // reading, a directory included.
  static File open_read(const std::string& path);

  File(File&& other) noexcept;
  File& operator=(File&&) = delete;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // One read at the current position; returns the count delivered.
  std::size_t read(std::span<std::uint8_t> into);
  // One read at an absolute offset; the current position does not move.
  std::size_t read_at(std::span<std::uint8_t> into, std::int64_t offset);
  // Raises io-error when the system reports the close as failed; the file
  // counts as closed either way.
  void close();

 private:
  File(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  int fd_;
  std::string path_;
};

// Writes the whole text to a descriptor; raises io-error on failure.
void write_all(int fd, std::string_view text);

// Creates or truncates `path`, writes the text and closes the file, also
// when writing fails.
void write_file(const std::string& path, std::string_view text);

}  // namespace kit::io
