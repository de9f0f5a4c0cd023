/*
 * Calls sonavik::app::detail::read_with directly with two lambdas as decoders. The first lambda
 * gets the header buffer and returns a record whose id3v2-offset tells the reader where to take
 * the frame buffer. The second gets that frame buffer together with the first record. The tests
 * check which file bytes each buffer holds, that the top level comes back sorted, that a decoder's
 * failure passes through without leaving a descriptor open, and how a path that cannot be opened
 * fails.
 */
#include <gtest/gtest.h>

#include <dirent.h>  // counting open descriptors

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "analyser/app.hpp"
#include "e2e_support.hpp"
#include "kit/failure.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Bytes that differ from their neighbours, so a read from the wrong place
// shows.
std::string pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i)
    s[i] = static_cast<char>(1 + i % 251);
  return s;
}

// The expected buffer holds `size` bytes from `from`, with zeros wherever the file has none. For a
// 5-byte file, slice(s, 0, 10) gives the five pattern bytes then five zeros, and slice(s, 4096,
// 2881) gives only zeros.
Bytes slice(const std::string& s, std::size_t from, std::size_t size) {
  Bytes out(size, 0);
  for (std::size_t i = 0; i < size && from + i < s.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(s[from + i]);
  }
  return out;
}

Bytes bytes_of(const kit::Buffer& b) {
  return Bytes(b.bytes().begin(), b.bytes().end());
}

// The count also includes the dot entries and the directory stream's own descriptor. Those extras
// are the same on every call, so only a before-and-after comparison means anything.
std::size_t open_descriptors() {
  std::size_t n = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  while (::readdir(dir) != nullptr)
    ++n;
  ::closedir(dir);
  return n;
}

struct Seen {
  Bytes header;
  Bytes frame;
};

// Runs the reader with decoders that only record what they were given.
kit::Record read_watching(const std::string& path, std::int64_t tag_end, Seen& seen) {
  // The header lambda reports `tag_end` as id3v2-offset, and that decides where read_with reads
  // the frame buffer. Both lambdas copy their buffer out, so it can be compared after the call
  // returns.
  return sonavik::app::detail::read_with(
      path,
      [&](const kit::Buffer& header) {
        seen.header = bytes_of(header);
        return kit::Record{}.put("id3v2-offset", tag_end);
      },
      [&](const kit::Buffer& frame, const kit::Record& tag) {
        seen.frame = bytes_of(frame);
        return tag;
      });
}

}  // namespace

TEST(app, the_buffers_hold_the_file_at_offset_0_and_at_the_tag_end_zero_filled_beyond_it) {
  struct Case {
    std::size_t file_size;
    std::int64_t tag_end;
  };
  // Each case expects 10 bytes from offset 0 and 2881 bytes from the tag end. For {3000, 500},
  // that is 2500 file bytes followed by 381 zeros.
  const std::vector<Case> cases{
      {5000, 100},  // long file: nothing past the frame buffer is read
      {5000, 0},    // no tag: both buffers start at offset 0
      {3000, 500},  // file ends inside the frame buffer
      {5, 0},       // shorter than the header buffer
      {10, 10},     // tag end exactly at the end of the file
      {5, 4096},    // tag end past the end of the file
      {0, 0},       // empty
  };
  for (const auto& c : cases) {
    e2e::Sandbox box;
    const std::string content = pattern(c.file_size);
    box.write("in.mp3", content);
    Seen seen;
    read_watching(box.path("in.mp3").string(), c.tag_end, seen);
    SCOPED_TRACE(std::to_string(c.file_size) + " bytes, tag end " + std::to_string(c.tag_end));
    EXPECT_EQ(seen.header, slice(content, 0, 10));
    EXPECT_EQ(seen.frame, slice(content, static_cast<std::size_t>(c.tag_end), 2881));
  }
}

TEST(app, the_top_level_comes_back_sorted_by_name) {
  e2e::Sandbox box;
  box.write("in.mp3", "");
  const kit::Record out = sonavik::app::detail::read_with(
      box.path("in.mp3").string(),
      [](const kit::Buffer&) {
        return kit::Record{{{"id3v2-offset", 0}}};
      },
      [](const kit::Buffer&, const kit::Record& tag) {
        // The entries are added out of order, so the expected list shows read_with sorting the top
        // level. "lame" comes before "lame-tag?" because a name sorts before any longer name that
        // begins with it.
        return tag.put("xing-tag?", false).put("lame-tag?", false).put("lame", 1).put("mpeg", 2);
      });
  std::vector<std::string> names;
  for (const auto& e : out.entries())
    names.emplace_back(e.name.text());
  EXPECT_EQ(names,
            (std::vector<std::string>{"id3v2-offset", "lame", "lame-tag?", "mpeg", "xing-tag?"}));
}

TEST(app, a_decoder_failure_passes_unchanged_and_leaves_no_descriptor_open) {
  e2e::Sandbox box;
  box.write("in.mp3", pattern(100));
  // This count is taken before the call, so the file the reader opens must be closed again even
  // though the frame lambda throws.
  const std::size_t before = open_descriptors();
  try {
    sonavik::app::detail::read_with(
        box.path("in.mp3").string(),
        [](const kit::Buffer&) {
          return kit::Record{{{"id3v2-offset", 0}}};
        },
        [](const kit::Buffer&, const kit::Record&) -> kit::Record {
          throw kit::Failure(kit::kinds::assertion, "decoder broke", kit::Place::here("test"));
        });
    ADD_FAILURE() << "no failure";
  } catch (const kit::Failure& f) {
    EXPECT_EQ(f.message(), "decoder broke");
    EXPECT_EQ(f.where().unit, "test");
  }
  EXPECT_EQ(open_descriptors(), before);
}

TEST(app, a_path_that_cannot_be_opened_fails_with_its_name_and_reason) {
  e2e::Sandbox box;
  const std::string dir = box.dir().string();
  const std::string missing = box.path("missing.mp3").string();
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases{
      {missing, missing + " (No such file or directory)"},
      {dir, dir + " (Is a directory)"},
      {"", " (No such file or directory)"},
  };
  for (const auto& c : cases) {
    bool measured = false;
    try {
      sonavik::app::detail::read_with(
          c.path,
          [&](const kit::Buffer&) {
            measured = true;
            return kit::Record{};
          },
          [](const kit::Buffer&, const kit::Record& r) { return r; });
      ADD_FAILURE() << "no failure for " << c.path;
    } catch (const kit::Failure& f) {
      EXPECT_EQ(f.kind(), kit::kinds::file_not_found);
      EXPECT_EQ(f.message(), c.message);
    }
    // The header lambda must not run when opening fails.
    EXPECT_FALSE(measured);
  }
  // Opening for reading must not create the file.
  EXPECT_FALSE(box.exists("missing.mp3"));
}
