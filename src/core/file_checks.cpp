/*
 * Checks and opens files by name, rejecting a name with a NUL first; open_run_input rests on
 * open_readable_file, which rests on is_readable_file, and output_is_input rests on same_file.
 */
#include "core/file_checks.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "core/console.h"

namespace kodra {

bool is_file_name(const std::string& path) { return path.find('\0') == std::string::npos; }

std::FILE* open_named_file(const std::string& path, const char* mode) {
  if (!is_file_name(path)) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

bool is_readable_file(const std::string& path) {
  std::error_code ec;
  if (!is_file_name(path) || !std::filesystem::is_regular_file(path, ec)) return false;
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

bool same_file(const std::string& a, const std::string& b) {
  if (!is_file_name(a) || !is_file_name(b)) return false;
  std::error_code ec;
  const bool same = std::filesystem::equivalent(a, b, ec);
  // A failed comparison, as with two missing names, sets ec and counts as different files.
  return !ec && same;
}

std::FILE* open_readable_file(const std::string& path) {
  // The test closes its own stream, so the file is opened afresh here and the caller owns the
  // result.
  return is_readable_file(path) ? std::fopen(path.c_str(), "r") : nullptr;
}

std::FILE* open_run_input(const std::string& path) {
  std::FILE* f = open_readable_file(path);
  if (f == nullptr) {
    std::printf("File with name %s do not exist", path.c_str());
    // When standard input has ended, this read ends the program and the caller does not get the
    // null back.
    console_read_word();
  }
  return f;
}

bool output_is_input(const std::string& output, const std::string& input) {
  if (!same_file(output, input)) return false;
  std::printf(" The file %s is the input file %s; nothing is written\n", output.c_str(),
              input.c_str());
  return true;
}

}  // namespace kodra
