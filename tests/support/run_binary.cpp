/*
 * Runs a program in a child process with its input from a file, watches it until it ends or its
 * time runs out, and returns its exit status and both outputs. The two public runners only choose
 * the bounds and share one routine for the rest. That routine collects output in one of two ways,
 * from files read after the end or from pipes drained while the child runs, and the file-size
 * bound decides which. The file and folder helpers serve it and its callers.
 */
#include "support/run_binary.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kodra {

namespace {

// Reads what is there on `fd` into `text`; false at its end.
bool drain(int fd, std::string& text) {
  char buffer[65536];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got > 0) text.append(buffer, static_cast<std::size_t>(got));
  // An interrupted read counts as still open, so the caller tries again; other errors end the
  // stream as its real end does.
  return got > 0 || (got < 0 && errno == EINTR);
}

// Bounds of the child, each 0 for none.
struct child_limits {
  uint64_t address_space = 0;
  uint64_t resident_under_sanitizer = 0;  // through the sanitizer's hard RSS limit
  uint64_t file_size = 0;                 // every file the child writes (SIGXFSZ ignored)
};

run_result run_child(const std::string& program, const std::string& dir, const std::string& input,
                     double timeout_seconds, const child_limits& limits = {}) {
  // Standard input and both outputs go through files in the folder's parent
  // temporary area, so a large output never blocks the child on a pipe.
  // Under a file-size limit, which holds for every file the child writes,
  // the outputs go through pipes read here instead.
  const temp_dir io;
  const std::string in_path = io.path + "/stdin";
  const std::string out_path = io.path + "/stdout";
  const std::string err_path = io.path + "/stderr";
  write_file(in_path, input);
  const bool piped = limits.file_size != 0;
  int out_pipe[2] = {-1, -1}, err_pipe[2] = {-1, -1};
  if (piped && (pipe(out_pipe) != 0 || pipe(err_pipe) != 0)) throw std::runtime_error("pipe failed");

  // fork copies unwritten stdio buffers, so they are emptied first and exist only once.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = piped ? out_pipe[1] : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = piped ? err_pipe[1] : open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // _exit skips the exit handlers inherited from the test program. A failed setup shows up as
    // status 127.
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    if (limits.address_space != 0) {
      const rlimit limit{limits.address_space, limits.address_space};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    if (limits.resident_under_sanitizer != 0) {
      // Inherited options are kept and the limit is appended in MiB: 536870912 bytes >> 20 gives
      // 512.
      const char* options = std::getenv("ASAN_OPTIONS");
      const std::string merged = std::string(options ? options : "") + (options ? ":" : "") +
                                 "hard_rss_limit_mb=" + std::to_string(limits.resident_under_sanitizer >> 20);
      if (setenv("ASAN_OPTIONS", merged.c_str(), 1) != 0) _exit(127);
    }
    // The limit and the ignored signal both survive execl.
    if (limits.file_size != 0) limit_file_size(limits.file_size);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (piped) {
      close(out_pipe[0]);
      close(err_pipe[0]);
    }
    // A relative program path is looked up from dir, since chdir came first. execl returns only
    // when it fails.
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  run_result result;
  // While the parent held a write end itself, reading would never reach the end of the stream.
  if (piped) {
    close(out_pipe[1]);
    close(err_pipe[1]);
  }
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(timeout_seconds * 1000));
  int wstatus = 0;
  bool out_open = piped, err_open = piped;
  for (;;) {
    if (piped) {
      // poll skips a descriptor of -1 and leaves its revents 0. Its 2 ms timeout is also the pause
      // of this loop, so the sleep below is for the file case only.
      pollfd fds[2] = {{out_open ? out_pipe[0] : -1, POLLIN, 0}, {err_open ? err_pipe[0] : -1, POLLIN, 0}};
      if (poll(fds, 2, 2) > 0) {
        // A hangup counts too, not just POLLIN: the read then returns 0 and marks the stream
        // closed.
        if (fds[0].revents != 0) out_open = drain(out_pipe[0], result.out);
        if (fds[1].revents != 0) err_open = drain(err_pipe[0], result.err);
      }
    }
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // SIGKILL cannot be caught, so this wait ends soon; it reaps the child.
      waitpid(pid, &wstatus, 0);
      result.timed_out = true;
      break;
    }
    if (!piped) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!result.timed_out && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  // The child may end with output still in the pipes, so they are read to their end before
  // closing.
  if (piped) {
    while (out_open) out_open = drain(out_pipe[0], result.out);
    while (err_open) err_open = drain(err_pipe[0], result.err);
    close(out_pipe[0]);
    close(err_pipe[0]);
  } else {
    result.out = read_file(out_path);
    result.err = read_file(err_path);
  }
  return result;
}

}  // namespace

run_result run_binary(const std::string& program, const std::string& dir,
                      const std::string& input, double timeout_seconds) {
  return run_child(program, dir, input, timeout_seconds);
}

run_result run_binary_bounded(const std::string& program, const std::string& dir,
                              const std::string& input, uint64_t memory_bytes, uint64_t file_bytes,
                              double timeout_seconds) {
  child_limits limits;
  (kAddressSanitizer ? limits.resident_under_sanitizer : limits.address_space) = memory_bytes;
  limits.file_size = file_bytes;
  return run_child(program, dir, input, timeout_seconds, limits);
}

void limit_file_size(uint64_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);
  // The hard limit is lowered as well, so an unprivileged process cannot raise it again.
  const rlimit limit{bytes, bytes};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::abort();
}

std::string make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kodra_test_XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real name.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void remove_tree(const std::string& dir) {
  // With an error code remove_all reports failures without throwing, as the destructor of temp_dir
  // needs.
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace kodra
