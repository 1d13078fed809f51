#include "support/run_binary.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace kodra {

namespace {

// Bounds of the child, each 0 for none.
struct child_limits {
  uint64_t address_space = 0;
  uint64_t resident_under_sanitizer = 0;  // through the sanitizer's hard RSS limit
  uint64_t file_size = 0;
};

bool set_limit(int resource, uint64_t bytes) {
  const rlimit limit{bytes, bytes};
  return setrlimit(resource, &limit) == 0;
}

run_result run_child(const std::string& program, const std::string& dir, const std::string& input,
                     double timeout_seconds, const child_limits& limits) {
  // Standard input and both outputs go through files in the folder's parent
  // temporary area, so a large output never blocks the child on a pipe.
  const temp_dir io;
  const std::string in_path = io.path + "/stdin";
  const std::string out_path = io.path + "/stdout";
  const std::string err_path = io.path + "/stderr";
  write_file(in_path, input);

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || chdir(dir.c_str()) != 0) _exit(127);
    if (limits.address_space != 0 && !set_limit(RLIMIT_AS, limits.address_space)) _exit(127);
    if (limits.file_size != 0 && !set_limit(RLIMIT_FSIZE, limits.file_size)) _exit(127);
    if (limits.resident_under_sanitizer != 0) {
      const char* options = std::getenv("ASAN_OPTIONS");
      const std::string merged = std::string(options ? options : "") + (options ? ":" : "") +
                                 "hard_rss_limit_mb=" + std::to_string(limits.resident_under_sanitizer >> 20);
      if (setenv("ASAN_OPTIONS", merged.c_str(), 1) != 0) _exit(127);
    }
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }

  run_result result;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long long>(timeout_seconds * 1000));
  int wstatus = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &wstatus, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      result.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (!result.timed_out && WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

}  // namespace

run_result run_binary(const std::string& program, const std::string& dir,
                      const std::string& input, double timeout_seconds) {
  return run_child(program, dir, input, timeout_seconds, child_limits{});
}

run_result run_binary_limited(const std::string& program, const std::string& dir,
                              const std::string& input, uint64_t address_space_bytes,
                              double timeout_seconds) {
  child_limits limits;
  limits.address_space = address_space_bytes;
  return run_child(program, dir, input, timeout_seconds, limits);
}

run_result run_binary_bounded(const std::string& program, const std::string& dir,
                              const std::string& input, uint64_t memory_bytes, uint64_t file_bytes,
                              double timeout_seconds) {
  child_limits limits;
  (kAddressSanitizer ? limits.resident_under_sanitizer : limits.address_space) = memory_bytes;
  limits.file_size = file_bytes;
  return run_child(program, dir, input, timeout_seconds, limits);
}

std::string make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kodra_test_XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

void remove_tree(const std::string& dir) {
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
