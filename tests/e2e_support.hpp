// Runs the built sonavik as a real process, in a fresh temporary working
// directory, and captures what it leaves behind.
//
//   e2e::Sandbox box;                       // empty working directory
//   box.write("a.mp3", bytes);              // files the run should see
//   const e2e::Outcome o = box.run({"a.mp3"});
//   EXPECT_EQ(o.status, 0);                 // o.out, o.err: whole streams
//   box.exists("error-report.edn");         // box.read(name) for contents
//
// Standard input is /dev/null. Standard output is captured unless the run
// asks for one that cannot be written (see Stdout). A run that has not ended
// after 30 s is killed by SIGALRM, which shows as `signal`.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>  // mkdtemp
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

inline const std::filesystem::path binary = SONAVIK_BINARY;
inline const std::filesystem::path fixtures = SONAVIK_FIXTURES;

// Where the run's standard output goes: captured into Outcome::out, to
// /dev/full (every write fails with ENOSPC), closed, or into a pipe whose
// reading end is already closed (every write fails with EPIPE).
enum class Stdout { capture, dev_full, closed, broken_pipe };

struct Outcome {
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
  int status = -1;  // exit status; -1 when a signal ended the process
  int signal = 0;   // the signal that ended the process, 0 when it exited
};

// Whole contents of a file; throws when it cannot be read.
inline std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The bytes of a file in the fixtures folder.
inline std::string fixture(std::string_view name) {
  return slurp(fixtures / name);
}

class Sandbox {
 public:
  Sandbox() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sonavik-e2e-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    dir_ = root_ / "wd";
    std::filesystem::create_directory(dir_);
  }
  ~Sandbox() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The working directory of every run; empty until the test adds files.
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path path(std::string_view name) const { return dir_ / name; }
  bool exists(std::string_view name) const { return std::filesystem::exists(path(name)); }
  std::string read(std::string_view name) const { return slurp(path(name)); }
  void write(std::string_view name, std::string_view bytes) const {
    std::ofstream out(path(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path(name).string());
  }

  // Runs the binary with `args` (without the command name) in dir().
  Outcome run(const std::vector<std::string>& args, Stdout mode = Stdout::capture) const {
    const std::string program = binary.string();
    const std::string wd = dir_.string();
    const std::string out_path = (root_ / "stdout").string();
    const std::string err_path = (root_ / "stderr").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const char* out_target = mode == Stdout::dev_full ? "/dev/full" : out_path.c_str();

    int pipe_ends[2] = {-1, -1};
    if (mode == Stdout::broken_pipe) {
      if (::pipe(pipe_ends) != 0) throw std::runtime_error("pipe failed");
      ::close(pipe_ends[0]);
    }
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
      // Only async-signal-safe calls from here on.
      const int in = ::open("/dev/null", O_RDONLY);
      const int out = ::open(out_target, O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0 || ::chdir(wd.c_str()) != 0) ::_exit(126);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      ::close(in);
      ::close(out);
      ::close(err);
      if (mode == Stdout::closed) ::close(1);
      if (mode == Stdout::broken_pipe) ::dup2(pipe_ends[1], 1);
      ::alarm(30);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
    int wstatus = 0;
    while (::waitpid(pid, &wstatus, 0) < 0) {
      if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    Outcome o;
    if (WIFEXITED(wstatus)) o.status = WEXITSTATUS(wstatus);
    if (WIFSIGNALED(wstatus)) o.signal = WTERMSIG(wstatus);
    o.out = mode == Stdout::capture ? slurp(out_path) : std::string();
    o.err = slurp(err_path);
    return o;
  }

 private:
  std::filesystem::path root_;  // holds dir() and the captured streams
  std::filesystem::path dir_;
};

}  // namespace e2e
