/*
 * Wraps stdio output so that a failed step ends the run through write_failed, and builds
 * replacement files beside their targets. A replacement passes from replacement_begin, through the
 * caller's writes to r.f with optional replacement_check calls, to replacement_commit, which must
 * come last. Until the final rename the target is untouched, so a failure before it costs only the
 * temporary file, which abandon removes.
 */
#include "core/checked_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/file_checks.h"
#include "core/report.h"

namespace kodra {

#ifdef KODRA_FUZZING
std::string reported_write_failure;
#endif

void write_failed(const std::string& path, const std::string& reason) {
#ifdef KODRA_FUZZING
  reported_write_failure = path;
#endif
  if (!reason.empty())
    std::printf(" Writing the file %s failed: %s\n", path.c_str(), reason.c_str());
  else
    std::printf(" Writing the file %s failed\n", path.c_str());
  std::fflush(stdout);
  end_program(1);
}

void write_failed(const std::string& path, int error) {
  write_failed(path, error != 0 ? std::string(std::strerror(error)) : std::string());
}

void checked_write(std::FILE* f, const void* data, std::size_t count, const std::string& path) {
  if (count == 0) return;
  // Cleared first so that a stale errno from an earlier call is not reported as the reason; 0
  // afterwards gives the message without one.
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
  // Cleared before the close because fclose ends the stream even when it fails, so the caller's
  // pointer must not be used again.
  f = nullptr;
  errno = 0;
  if (std::fclose(closing) != 0) write_failed(path, errno);
}

std::FILE* open_checked_output(const std::string& path, const char* mode) {
  std::string why;
  std::FILE* f = open_output_file(path, mode, why);
  if (f == nullptr) write_failed(path, why);
  return f;
}

namespace {

namespace fs = std::filesystem;

// The permissions a file created by fopen would get.
mode_t created_mode() {
  // umask can be read only by setting it, so it is set to 0 and put back at once. A mask of 022
  // gives 0666 & ~022 = 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// The temporary file is removed and the failure named.
[[noreturn]] void abandon(replacement_file& r, const std::string& reason) {
  if (r.f != nullptr) std::fclose(r.f);
  r.f = nullptr;
  ::unlink(r.temp.c_str());
  write_failed(r.shown, reason);
}

}  // namespace

bool replacement_begin(replacement_file& r, const std::string& path) {
  r = replacement_file{};
  r.shown = path;
  if (!is_file_name(path)) {
    std::printf(" The file %s cannot be written: %s\n", path.c_str(), std::strerror(EINVAL));
    return false;
  }
  if (output_not_regular(path)) return false;
  std::error_code ec;
  // symlink_status looks at the link itself while exists follows it, which tells a dangling link
  // from a name that is simply new.
  const bool link = fs::is_symlink(fs::symlink_status(path, ec));
  if (link && !fs::exists(path, ec)) {
    std::printf(" The file %s is a link to no file; nothing is written\n", path.c_str());
    return false;
  }
  r.target = path;
  if (link) {
    // rename would replace the link itself, so the target becomes the resolved path.
    r.target = fs::canonical(path, ec).string();
    if (ec) {
      std::printf(" The file %s cannot be written: %s\n", path.c_str(), ec.message().c_str());
      return false;
    }
  }
  const fs::path target(r.target);
  // The same folder keeps the rename within one file system. A bare "out.txt" gives the pattern
  // "./.out.txt.XXXXXX".
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  // mkstemp overwrites the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    std::printf(" The file %s cannot be written: no temporary file next to it (%s)\n", path.c_str(),
                std::strerror(errno));
    return false;
  }
  r.temp = name.data();
  // The new file keeps the old one's permissions, or gets those of a new file.
  struct stat old {};
  // mkstemp creates the file with mode 0600, which the rename would otherwise carry over to the
  // target.
  fchmod(fd, ::stat(r.target.c_str(), &old) == 0 ? (old.st_mode & 07777) : created_mode());
  r.f = fdopen(fd, "w");
  if (r.f == nullptr) {
    // Saved now, since close and unlink may change errno before the message is printed.
    const int error = errno;
    ::close(fd);
    ::unlink(r.temp.c_str());
    std::printf(" The file %s cannot be written: %s\n", path.c_str(), std::strerror(error));
    return false;
  }
  return true;
}

void replacement_check(replacement_file& r) {
  if (r.f != nullptr && std::ferror(r.f) != 0) abandon(r, "");
}

void replacement_commit(replacement_file& r) {
  errno = 0;
  if (std::fflush(r.f) != 0) abandon(r, std::strerror(errno));
  replacement_check(r);
  std::FILE* closing = r.f;
  // Null before fclose, so that abandon does not close the stream a second time.
  r.f = nullptr;
  errno = 0;
  if (std::fclose(closing) != 0) abandon(r, std::strerror(errno));
  if (std::rename(r.temp.c_str(), r.target.c_str()) != 0) abandon(r, std::strerror(errno));
}

}  // namespace kodra
