#include "core/file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/console.h"

namespace kodra {
namespace {

// The open(2) flags of a stdio mode; false for a mode no output uses.
bool flags_of(const char* mode, int& flags) {
  const std::string m(mode);
  const bool plus = m.find('+') != std::string::npos;
  switch (m.empty() ? '\0' : m[0]) {
    case 'w':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      return true;
    case 'a':
      flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      return true;
    case 'r':
      flags = plus ? O_RDWR : O_RDONLY;
      return true;
    default:
      return false;
  }
}

// `path` opened with `flags` without blocking (a FIFO without a writer or
// reader would block a plain open for ever), kept only when the open file is
// a regular one. -1 on a failure, with `why` its reason.
int open_regular(const std::string& path, int flags, std::string& why) {
  if (!is_file_name(path)) {
    why = std::strerror(EINVAL);
    return -1;
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    // A FIFO opened for writing without waiting has no reader: ENXIO.
    why = errno == ENXIO || errno == EISDIR ? "not a regular file" : std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    why = "not a regular file";
    return -1;
  }
  // Reads and writes of a regular file wait as they always do.
  const int status = fcntl(fd, F_GETFL);
  if (status != -1) fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  return fd;
}

// The open file as a stdio stream, or -1 closed and null.
std::FILE* stream_of(int fd, const char* mode, std::string& why) {
  if (fd < 0) return nullptr;
  std::FILE* f = fdopen(fd, mode);
  if (f == nullptr) {
    why = std::strerror(errno);
    ::close(fd);
  }
  return f;
}

}  // namespace

bool is_file_name(const std::string& path) { return path.find('\0') == std::string::npos; }

std::FILE* open_named_file(const std::string& path, const char* mode) {
  if (!is_file_name(path)) {
    errno = EINVAL;
    return nullptr;
  }
  return std::fopen(path.c_str(), mode);
}

bool is_readable_file(const std::string& path) {
  std::FILE* f = open_readable_file(path);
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
  std::string why;
  return stream_of(open_regular(path, O_RDONLY, why), "r", why);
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

bool exists_not_regular(const std::string& path) {
  struct stat st {};
  if (!is_file_name(path) || ::stat(path.c_str(), &st) != 0) return false;
  return !S_ISREG(st.st_mode);
}

bool output_not_regular(const std::string& path) {
  if (!exists_not_regular(path)) return false;
  std::printf(" The file %s is not a regular file; nothing is written\n", path.c_str());
  return true;
}

std::FILE* open_output_file(const std::string& path, const char* mode, std::string& why) {
  int flags = 0;
  if (!flags_of(mode, flags)) {
    why = std::strerror(EINVAL);
    return nullptr;
  }
  // The kind of an existing name is looked at first, so that the open
  // itself never meets a FIFO or a device but by a race.
  if (exists_not_regular(path)) {
    why = "not a regular file";
    return nullptr;
  }
  return stream_of(open_regular(path, flags, why), mode, why);
}

}  // namespace kodra
