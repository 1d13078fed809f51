// Runs a program in a given folder with a given standard input and collects
// what it wrote, for the end-to-end tests of the built binary.
#pragma once

#include <cstdint>
#include <string>

namespace kodra {

// Whether the tests and the programs are built with AddressSanitizer: its
// runtime reserves terabytes of address space (no address-space limit can
// be set), dies on an exhausted heap instead of throwing std::bad_alloc, and
// keeps its own books of the heap.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

struct run_result {
  int status = -1;          // exit status; -1 when killed by a signal or the timeout
  bool timed_out = false;   // killed after the time limit
  std::string out;          // standard output
  std::string err;          // standard error
};

// Runs `program` (no arguments) in the folder `dir` with `input` as its whole
// standard input; the process is killed after `timeout_seconds`.
run_result run_binary(const std::string& program, const std::string& dir,
                      const std::string& input, double timeout_seconds = 300.0);

// The same limit for the calling process (a death test's child): every
// write that would make a file longer than `bytes` fails with EFBIG.
void limit_file_size(uint64_t bytes);

// As run_binary, for runs that must stop before they grow: the child's
// memory is bounded by `memory_bytes` (its address space; built with
// AddressSanitizer, whose shadow needs far more address space than it uses,
// its resident size through the sanitizer's hard limit), and every file it
// writes by `file_bytes` (setrlimit RLIMIT_FSIZE, SIGXFSZ ignored: a write
// past it fails with EFBIG, as writes fail on a full disk; the child's
// standard output and error go through pipes then, which the limit leaves
// alone); 0: no bound. A child past the memory bound is killed, so a
// regression fails the test instead of filling the machine.
run_result run_binary_bounded(const std::string& program, const std::string& dir,
                              const std::string& input, uint64_t memory_bytes, uint64_t file_bytes,
                              double timeout_seconds = 300.0);

// A fresh folder under the system's temporary folder; removed by the caller
// with remove_tree.
std::string make_temp_dir();
void remove_tree(const std::string& dir);

// Whole-file helpers: read_file gives "" for a missing file.
std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& text);
bool file_exists(const std::string& path);

// A temporary folder that lives as long as the object.
struct temp_dir {
  std::string path;
  temp_dir() : path(make_temp_dir()) {}
  ~temp_dir() { remove_tree(path); }
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;
};

}  // namespace kodra
