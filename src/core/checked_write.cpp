/*
 * Turns stdio write errors into a program exit, so callers have no return codes to test. Each
 * check ends in write_failed, and checked_close goes through checked_flush first.
 */
#include "core/checked_write.h"

#include <cerrno>
#include <cstring>

#include "core/report.h"

namespace kodra {

void write_failed(const std::string& path, int error) {
  if (error != 0)
    std::printf(" Writing the file %s failed: %s\n", path.c_str(), std::strerror(error));
  else
    std::printf(" Writing the file %s failed\n", path.c_str());
  std::fflush(stdout);
  end_program(1);
}

void checked_write(std::FILE* f, const void* data, std::size_t count, const std::string& path) {
  if (count == 0) return;
  // Cleared so that a stale errno is not printed as the reason.
  errno = 0;
  if (std::fwrite(data, 1, count, f) != count) write_failed(path, errno);
}

void check_write_error(std::FILE* f, const std::string& path) {
  if (std::ferror(f) != 0) write_failed(path, 0);
}

void checked_flush(std::FILE* f, const std::string& path) {
  errno = 0;
  if (std::fflush(f) != 0) write_failed(path, errno);
  // An earlier write failed; its errno is gone.
  check_write_error(f, path);
}

void checked_close(std::FILE*& f, const std::string& path) {
  if (f == nullptr) return;
  checked_flush(f, path);
  std::FILE* closing = f;
  // Nulled before fclose, because the stream is unusable afterwards even if closing fails.
  f = nullptr;
  errno = 0;
  if (std::fclose(closing) != 0) write_failed(path, errno);
}

}  // namespace kodra
