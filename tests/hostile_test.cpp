// Hostile inputs through the real binary: odd sizes, cut files, special
// files and awkward names. Each run must end by itself (the helper kills a
// run after 30 s), never by a signal, with its own outcome, and change
// nothing on disk but the report file, which an older report stands in for
// until a failure replaces it whole.
#include <fcntl.h>
#include <sys/resource.h>  // setrlimit
#include <sys/stat.h>      // mkfifo
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "e2e_support.hpp"

namespace {

namespace fs = std::filesystem;

const std::string report_file = "error-report.edn";
const std::string failure_line = "Problems parsing, please provide error-report.edn file...\n";
const std::string older_report = "an older report\n";

// What a file looks like from outside; contents only for small regular files.
struct FileState {
  fs::file_type type;
  std::uintmax_t size;
  fs::file_time_type modified;
  std::string contents;
  friend bool operator==(const FileState&, const FileState&) = default;
};

// Everything under the working directory except the report file.
std::map<std::string, FileState> snapshot(const fs::path& dir) {
  std::map<std::string, FileState> out;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (name == report_file) continue;
    const fs::file_status status = entry.symlink_status();
    FileState state{status.type(), 0, entry.last_write_time(), {}};
    if (status.type() == fs::file_type::regular) {
      state.size = entry.file_size();
      if (state.size < (1u << 20)) state.contents = e2e::slurp(entry.path());
    }
    out.emplace(name, std::move(state));
  }
  return out;
}

// Descriptors that a case keeps open while the binary runs.
struct Held {
  std::vector<int> fds;
  Held() = default;
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() {
    for (const int fd : fds)
      ::close(fd);
  }
};

struct Case {
  std::string name;
  // Lays out the working directory; returns the command line.
  std::function<std::vector<std::string>(const e2e::Sandbox&, Held&)> setup;
  int status;
  std::string out;                                 // the whole of standard output
  std::optional<std::vector<std::string>> report;  // texts of a new report; none: no new one
  e2e::Stdout mode = e2e::Stdout::capture;
  std::optional<rlim_t> file_size_limit = std::nullopt;  // bytes, as ulimit -f sets it
};

// Lowers the limit on the size of written files for the runs in its scope;
// the binary inherits it.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::optional<rlim_t> bytes) {
    if (!bytes || ::getrlimit(RLIMIT_FSIZE, &old_) != 0) return;
    rlimit lowered = old_;
    lowered.rlim_cur = *bytes;
    active_ = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
  }
  ~FileSizeLimit() {
    if (active_) ::setrlimit(RLIMIT_FSIZE, &old_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  bool active_ = false;
};

void run_case(const Case& c) {
  SCOPED_TRACE(c.name);
  e2e::Sandbox box;
  Held held;
  const std::vector<std::string> args = c.setup(box, held);
  box.write(report_file, older_report);
  const auto before = snapshot(box.dir());
  const e2e::Outcome o = [&] {
    const FileSizeLimit limit(c.file_size_limit);
    return box.run(args, c.mode);
  }();
  EXPECT_EQ(o.signal, 0);
  EXPECT_EQ(o.status, c.status);
  EXPECT_EQ(o.out, c.out);
  EXPECT_EQ(o.err, c.status == 2 ? failure_line : "");
  EXPECT_TRUE(snapshot(box.dir()) == before) << "something besides the report changed";
  const std::string report = box.read(report_file);
  if (!c.report) {
    EXPECT_EQ(report, older_report);
    return;
  }
  EXPECT_TRUE(report.starts_with("{:args") && report.ends_with("}\n")) << report;
  for (const std::string& part : *c.report)
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
}

// A case whose working directory holds one file with `bytes`.
std::function<std::vector<std::string>(const e2e::Sandbox&, Held&)> file(std::string bytes) {
  return [bytes = std::move(bytes)](const e2e::Sandbox& box, Held&) {
    box.write("in.mp3", bytes);
    return std::vector<std::string>{"in.mp3"};
  };
}

std::string two_keys(std::int64_t offset) {
  return "{\"id3v2-offset\":" + std::to_string(offset) + ", \"mpeg-valid?\":false}\n";
}

std::string id3_header(std::string_view flags_and_size) {
  return std::string("ID3\x04\x00", 5) + std::string(flags_and_size);
}

// The report of an MPEG-1 Layer III frame, 128 kbit/s, 44.1 kHz, stereo (the
// frame of lame-stereo-44k.mp3 when `b3` is 4): `head` holds the lines
// before "mpeg", `tail` those after "mpeg-valid?".
std::string frame_report(std::int64_t offset, std::string_view b3, std::string_view head,
                         std::string_view tail) {
  return "{\"id3v2-offset\":" + std::to_string(offset) + ",\n" + std::string(head) +
         " \"mpeg\":\n"
         " {\"version\":1,\n"
         "  \"has-padding?\":false,\n"
         "  \"sample-rate\":44100,\n"
         "  \"num-channels\":2,\n"
         "  \"bit-rate\":128000,\n"
         "  \"frame-length\":417.0,\n"
         "  \"num-samples\":1152,\n"
         "  \"header\":[-1, -5, -112, " +
         std::string(b3) +
         "],\n"
         "  \"layer\":3},\n"
         " \"mpeg-valid?\":true,\n" +
         std::string(tail);
}

const std::string info_tail =
    " \"xing\":{\"keyword\":\"Info\", \"offset\":36},\n"
    " \"xing-tag?\":true}\n";

const std::string no_tag_tail = " \"xing-tag?\":false}\n";

std::string stereo_report(std::string_view head, std::string_view tail) {
  return frame_report(0, "4", head, tail);
}

const std::string full_lame_head =
    " \"lame\":{\"encoder\":\"LAME3.100\", \"revision\":0, \"crc-valid?\":true},\n"
    " \"lame-tag?\":true,\n";

std::string stereo_cut(std::size_t length) {
  return e2e::fixture("lame-stereo-44k.mp3").substr(0, length);
}

}  // namespace

TEST(hostile, short_and_cut_files_are_analysed_as_far_as_they_go) {
  const std::string frame_header = "\xff\xfb\x90\x64";
  const std::vector<Case> cases{
      {"1 byte", file("\xff"), 0, two_keys(0), std::nullopt},
      // A bare "ID3" reads as a tag of size 0: the frame would start at 10.
      {"3 bytes", file("ID3"), 0, two_keys(10), std::nullopt},
      {"4 bytes, a whole frame header", file(frame_header), 0,
       frame_report(0, "100", "", no_tag_tail), std::nullopt},
      {"9 bytes, a tag header with a footer, cut in its size",
       file(id3_header(std::string("\x10\x00\x00\x00", 4))), 0, two_keys(20), std::nullopt},
      {"10 bytes, a tag header whose tag runs past the end",
       file(id3_header(std::string("\x00\x00\x00\x00\x0a", 5))), 0, two_keys(20), std::nullopt},
      {"11 bytes, an empty tag and one byte of frame",
       file(id3_header(std::string("\x00\x00\x00\x00\x00", 5)) + "\xff"), 0, two_keys(10),
       std::nullopt},
      {"the largest tag size, with a footer, far past the end",
       file(id3_header("\x10\x7f\x7f\x7f\x7f") + frame_header), 0, two_keys(268435475),
       std::nullopt},
      {"ends inside the frame, before the Info id", file(stereo_cut(20)), 0,
       stereo_report("", no_tag_tail), std::nullopt},
      {"ends between the Info id and the LAME tag", file(stereo_cut(100)), 0,
       stereo_report(" \"lame-tag?\":false,\n", info_tail), std::nullopt},
      // The encoder text keeps its first four letters; the zeros behind
      // them are dropped, and the CRC field reads 0.
      {"ends inside the LAME tag's encoder text", file(stereo_cut(160)), 0,
       stereo_report(" \"lame\":{\"encoder\":\"LAME\", \"revision\":0, \"crc-valid?\":false},\n"
                     " \"lame-tag?\":true,\n",
                     info_tail),
       std::nullopt},
      {"ends inside the LAME tag's own CRC", file(stereo_cut(191)), 0,
       stereo_report(
           " \"lame\":{\"encoder\":\"LAME3.100\", \"revision\":0, \"crc-valid?\":false},\n"
           " \"lame-tag?\":true,\n",
           info_tail),
       std::nullopt},
  };
  for (const Case& c : cases)
    run_case(c);
}

TEST(hostile, special_files_end_in_a_report_or_an_analysis_never_a_hang) {
  const std::vector<Case> cases{
      {"/dev/null reads as an empty file",
       [](const e2e::Sandbox&, Held&) { return std::vector<std::string>{"/dev/null"}; }, 0,
       two_keys(0), std::nullopt},
      // The tag header says the frame starts at 268435465; the file is
      // 4 GiB, all holes but the tag header and that frame header.
      {"a 4 GiB sparse file with its frame far in",
       [](const e2e::Sandbox& box, Held&) {
         box.write("huge.mp3", id3_header(std::string("\x00\x7f\x7f\x7f\x7f", 5)));
         fs::resize_file(box.path("huge.mp3"), std::uintmax_t{4} << 30);
         std::fstream f(box.path("huge.mp3"), std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(268435465);
         f.write("\xff\xfb\x90\x64", 4);
         return std::vector<std::string>{"huge.mp3"};
       },
       0, frame_report(268435465, "100", "", no_tag_tail), std::nullopt},
      // The reader reads the start, then reads again at the tag's end,
      // which a pipe cannot do.
      {"a FIFO with a writer",
       [](const e2e::Sandbox& box, Held& held) {
         const std::string path = box.path("fifo.mp3").string();
         if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
         // Read and write: the open does not wait for a reader, and the
         // binary's open then finds a writer.
         const int fd = ::open(path.c_str(), O_RDWR);
         if (fd < 0) throw std::runtime_error("cannot open the FIFO");
         held.fds.push_back(fd);
         if (::write(fd, "\xff\xfb\x90\x64", 4) != 4) throw std::runtime_error("FIFO write");
         return std::vector<std::string>{"fifo.mp3"};
       },
       2, "", std::vector<std::string>{":type io-error", "fifo.mp3 at offset 0 (Illegal seek)"}},
      // A blocking open would wait for a writer for ever (the helper's
      // alarm ends such a run). Without one, the first read sees the end at
      // once, and the read at the tag's end fails as with a writer.
      {"a FIFO that no process writes",
       [](const e2e::Sandbox& box, Held&) {
         const std::string path = box.path("fifo.mp3").string();
         if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
         return std::vector<std::string>{"fifo.mp3"};
       },
       2, "", std::vector<std::string>{":type io-error", "fifo.mp3 at offset 0 (Illegal seek)"}},
  };
  for (const Case& c : cases)
    run_case(c);
}

TEST(hostile, a_file_size_limit_on_standard_output_is_a_failed_write_not_a_signal) {
  // The JSON (387 bytes) stops at the limit; the report, about 300 bytes,
  // still fits.
  run_case({"ulimit -f", file(e2e::fixture("lame-stereo-44k.mp3")), 2,
            stereo_report(full_lame_head, info_tail).substr(0, 380),
            std::vector<std::string>{":type io-error", "standard output (File too large)"},
            e2e::Stdout::capture, 380});
}

TEST(hostile, awkward_file_names_open_by_their_bytes_and_print_escaped) {
  struct Name {
    std::string bytes;
    std::string in_report;  // the EDN text of the name, quotes included
  };
  const std::vector<Name> names{
      {"new\nline.mp3", "\"new\\nline.mp3\""},
      {"all \"of\\ \t them\n.mp3", "\"all \\\"of\\\\ \\t them\\n.mp3\""},
      {"Übersicht-αβ.mp3", "\"Übersicht-αβ.mp3\""},
      // Not UTF-8: a lone 0xFF, and a lead byte cut short by the point.
      {"bad-\xff-\xc3.mp3", "\"bad-\xef\xbf\xbd-\xef\xbf\xbd.mp3\""},
  };
  // A 5-byte tag says the frame starts at 15; only a read of this very
  // file gives that report.
  const std::string bytes = id3_header(std::string("\x00\x00\x00\x00\x05", 5));
  for (const Name& n : names) {
    const auto setup = [&](const e2e::Sandbox& box, Held&) {
      box.write(n.bytes, bytes);
      return std::vector<std::string>{n.bytes};
    };
    run_case({n.in_report + " analysed", setup, 0, two_keys(15), std::nullopt});
    // A full standard output fails the run after the analysis, so the
    // report names the file that was opened.
    run_case({n.in_report + " in the report", setup, 2, "",
              std::vector<std::string>{"{:args {:file " + n.in_report + "},\n :opts {},",
                                       "Cannot write to standard output"},
              e2e::Stdout::dev_full});
  }
}
