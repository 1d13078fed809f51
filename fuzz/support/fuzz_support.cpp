/*
 * Gives the fuzz targets a throwaway folder, a way to survive the program ending itself, and
 * control over the streams it opens. Opens and closes pass through the linker wrappers at the end,
 * which record the open streams while tracking is on and, while a write budget is armed, put a
 * counting stream in front of the real one. A fault run goes in order: arm the budget, run the
 * body under run_to_end, read the failed paths, disarm. Folder, tracking flag, stream set, budget
 * and failure list are process-wide, so one input runs at a time.
 */
#include "support/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <system_error>

#include "core/report.h"

extern "C" {
// With --wrap=fopen the linker binds __real_fopen to the C library's function, so calls through
// these names skip both the stream set and the faults.
std::FILE* __real_fopen(const char* path, const char* mode);
std::FILE* __real_fopen64(const char* path, const char* mode);
std::FILE* __real_fdopen(int fd, const char* mode);
int __real_fclose(std::FILE* f);
}

namespace kodra {
extern std::string reported_write_failure;  // core/checked_write.cpp, fuzzing build
}

namespace kodra::fuzz {
namespace {

std::string folder;
bool tracking = false;

// Allocated once and not deleted, so a wrapped fclose that runs during exit, after static
// destructors, still finds a live set.
std::set<std::FILE*>& tracked() {
  static std::set<std::FILE*>* streams = new std::set<std::FILE*>;
  return *streams;
}

// Runs through atexit, which std::abort skips: after a finding the folder stays on disk. The
// error_code overloads keep a failed removal from throwing during exit.
void remove_private_dir() {
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::current_path("/", ec);
  std::filesystem::remove_all(folder, ec);
}

// "-flag=value" options of libFuzzer whose value is a path.
const char* const kPathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                  "-merge_control_file=", "-features_dir=", "-seed_inputs="};

// Returns a new argument with its path made absolute, or nullptr to leave the argument as it is.
// Started in /w, "corpus" becomes "/w/corpus" and "-dict=d.txt" becomes "-dict=/w/d.txt";
// "-runs=5" and "/x" give nullptr.
char* absolute_argument(const char* arg) {
  std::string text(arg);
  std::string prefix;
  if (text.empty()) return nullptr;
  if (text[0] == '-') {
    for (const char* flag : kPathFlags)
      if (text.rfind(flag, 0) == 0) prefix = flag;
    if (prefix.empty()) return nullptr;
    text = text.substr(prefix.size());
    if (text.empty()) return nullptr;
  }
  if (text[0] == '/') return nullptr;
  std::string full = prefix + (std::filesystem::current_path() / text).string();
  // An artifact prefix names a folder when it ends with '/': keep that.
  if (text.back() == '/' && full.back() != '/') full.push_back('/');
  // Not freed: argv keeps pointing at the copy until the process ends.
  char* copy = new char[full.size() + 1];
  std::copy(full.begin(), full.end(), copy);
  copy[full.size()] = '\0';
  return copy;
}

}  // namespace

void enter_private_dir(const char* target, int* argc, char*** argv) {
  // Must come before the change of folder below, since relative arguments are resolved against the
  // current path.
  for (int i = 1; i < *argc; ++i)
    if (char* full = absolute_argument((*argv)[i])) (*argv)[i] = full;
  // A memory file system when there is one: inputs make and remove files all
  // the time.
  std::string base = "/tmp";
  std::error_code ec;
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp)
    base = tmp;
  else if (std::filesystem::is_directory("/dev/shm", ec) && access("/dev/shm", W_OK) == 0)
    base = "/dev/shm";
  std::string pattern = base + "/kodra-" + target + "-XXXXXX";
  // mkdtemp overwrites the X characters in place, so it needs a writable, zero-terminated buffer.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) finding("cannot create a private folder");
  folder = name.data();
  std::filesystem::current_path(folder);
  std::atexit(remove_private_dir);
}

const std::string& private_dir() { return folder; }

// A folder named in keep is emptied but stays itself; every other entry goes, with its contents.
void clear_private_dir(const std::vector<std::string>& keep) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    bool kept = false;
    for (const std::string& k : keep) kept = kept || k == name;
    if (!kept) {
      std::filesystem::remove_all(entry.path(), ec);
    } else if (entry.is_directory(ec)) {
      for (const auto& inner : std::filesystem::directory_iterator(entry.path(), ec))
        std::filesystem::remove_all(inner.path(), ec);
    }
  }
}

// Gives -1 when body returns normally, else the status carried by program_end. Other exceptions
// pass through to the caller.
int run_to_end(const std::function<void()>& body) {
  try {
    body();
  } catch (const program_end& end) {
    return end.status;
  }
  return -1;
}

// False means either that no further block was read or that the reader ended with status 1; any
// other ending status is a finding.
bool next_block_or_report(block_reader& in, qmat& record) {
  bool got = false;
  const int status = run_to_end([&] { got = read_next_qmat(in, record); });
  if (status == -1) return got;
  if (status != 1) finding("the reader ended the program with status " + std::to_string(status));
  return false;
}

// abort need not flush stdio buffers, so stdout is flushed first to keep the program's last
// messages ahead of the finding.
void finding(const std::string& what) {
  std::fflush(stdout);
  std::fprintf(stderr, "\n==== fuzz finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// The stream reads straight from the caller's memory, which must outlive it.
std::FILE* open_bytes(const uint8_t* data, std::size_t size) {
  // fmemopen refuses an empty buffer: one byte of buffer, read up to 0.
  static const char empty[1] = {0};
  std::FILE* f = size == 0 ? fmemopen(const_cast<char*>(empty), 1, "r")
                           : fmemopen(const_cast<uint8_t*>(data), size, "r");
  if (f == nullptr) finding("fmemopen failed");
  // Consumes the one placeholder byte, so the caller's first read already meets end of file.
  if (size == 0) (void)std::fgetc(f);
  return f;
}

std::FILE* open_text(const std::string& text) {
  return open_bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

text_sink::text_sink() {
  f = open_memstream(&buffer, &length);
  if (f == nullptr) finding("open_memstream failed");
}

// Closing comes first because fclose may still write to the buffer and move it; the buffer belongs
// to the caller of open_memstream, hence the free.
text_sink::~text_sink() {
  if (f) std::fclose(f);
  std::free(buffer);
}

// buffer and length are valid only after a flush or a close, and later writes may move the buffer.
std::string text_sink::text() {
  std::fflush(f);
  return std::string(buffer, length);
}

// Row by row from 1-based indices: a[i][j] lands at (i-1)*n + (j-1), so in a 2 x 3 matrix a[2][1]
// is element 3.
std::vector<uint8_t> entries_of(const qmat& c) {
  std::vector<uint8_t> out;
  out.reserve(static_cast<std::size_t>(c.m) * static_cast<std::size_t>(c.n));
  for (int32_t i = 1; i <= c.m; ++i)
    for (int32_t j = 1; j <= c.n; ++j) out.push_back(c.a[i][j]);
  return out;
}

// The inverse of entries_of; entries must hold at least m*n values, as the index is not checked.
void fill_qmat(qmat& c, int32_t m, int32_t n, int32_t q, const std::vector<uint8_t>& entries) {
  qmat_init(c, m, n, q);
  c.k = m;
  std::size_t at = 0;
  for (int32_t i = 1; i <= m; ++i)
    for (int32_t j = 1; j <= n; ++j) c.a[i][j] = entries[at++];
}

void track_streams(bool on) { tracking = on; }

// Closes what was opened under tracking and not yet closed, and returns how many. Pointers the
// program still holds to these streams are dead afterwards, so handles it will reuse must go
// through close_and_clear first.
int close_tracked_streams() {
  std::set<std::FILE*> open;
  open.swap(tracked());
  for (std::FILE* f : open) __real_fclose(f);
  return static_cast<int>(open.size());
}

void close_and_clear(std::FILE*& f) {
  if (f == nullptr) return;
  std::fclose(f);
  f = nullptr;
}

void write_whole_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// A file that cannot be opened reads as "", the same as an empty one.
std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// ---- Write faults ----

namespace {

// Shared by all counted streams and reduced by each accepted chunk.
long long write_budget = -1;  // -1: no faults
std::vector<std::string>* failed = new std::vector<std::string>;

struct fault_cookie {
  std::FILE* inner;
  std::string path;
};

// Takes a chunk whole or refuses it whole, and a refusal leaves the budget as it was: with 64
// left, 100 bytes fail, then 50 pass and leave 14. The same path is listed again for each refused
// chunk.
ssize_t cookie_write(void* c, const char* buffer, std::size_t size) {
  auto* k = static_cast<fault_cookie*>(c);
  if (write_budget >= 0) {
    if (static_cast<long long>(size) > write_budget) {
      failed->push_back(k->path);
      errno = ENOSPC;
      return -1;
    }
    write_budget -= static_cast<long long>(size);
  }
  const std::size_t done = std::fwrite(buffer, 1, size, k->inner);
  return done == size ? static_cast<ssize_t>(done) : -1;
}

// Bytes read before an error are still delivered; -1 is for an error with nothing read, 0 for end
// of file.
ssize_t cookie_read(void* c, char* buffer, std::size_t size) {
  auto* k = static_cast<fault_cookie*>(c);
  const std::size_t got = std::fread(buffer, 1, size, k->inner);
  return got == 0 && std::ferror(k->inner) ? -1 : static_cast<ssize_t>(got);
}

// fopencookie expects the new absolute offset back in *position, whatever whence was.
int cookie_seek(void* c, off64_t* position, int whence) {
  auto* k = static_cast<fault_cookie*>(c);
  if (fseeko(k->inner, *position, whence) != 0) return -1;
  *position = ftello(k->inner);
  return 0;
}

// The outer fclose flushes through cookie_write before it gets here, so a fault may first appear
// at close.
int cookie_close(void* c) {
  auto* k = static_cast<fault_cookie*>(c);
  const int result = __real_fclose(k->inner);
  delete k;
  return result;
}

bool writes(const char* mode) {
  return std::strchr(mode, 'w') != nullptr || std::strchr(mode, 'a') != nullptr ||
         std::strchr(mode, '+') != nullptr;
}

// The stream as the program sees it: the real one, or, while faults are
// armed and the stream writes, one whose writes count against the budget.
std::FILE* with_faults(std::FILE* real, const std::string& path, const char* mode) {
  // Decided once, at opening: a stream opened while disarmed is never counted, and one opened
  // while armed keeps its cookie but writes freely after disarming.
  if (real == nullptr || write_budget < 0 || !writes(mode)) return real;
  // Matched by file name in any folder; its writes neither use the budget nor enter the failure
  // list.
  if (std::filesystem::path(path).filename() == "ERRORq.txt") return real;
  // Unbuffered below: the program's stream buffers, and its flushes and seeks
  // reach the file at once.
  std::setvbuf(real, nullptr, _IONBF, 0);
  auto* cookie = new fault_cookie{real, path};
  std::FILE* f = fopencookie(cookie, mode, {cookie_read, cookie_write, cookie_seek, cookie_close});
  if (f == nullptr) finding("fopencookie failed");
  return f;
}

}  // namespace

// Clears the results of the previous run even when budget is -1. Disarming leaves them readable
// until the next arming.
void arm_write_faults(long long budget) {
  write_budget = budget;
  failed->clear();
  reported_write_failure.clear();
}

void disarm_write_faults() { write_budget = -1; }

const std::vector<std::string>& failed_writes() { return *failed; }

// Paths are made canonical because fopen records them as the program typed them, while fdopen
// records the absolute one from /proc. One matching failure is enough.
bool failure_reported_for_failed_write(const std::string& reported) {
  if (reported.empty()) return false;
  std::error_code ec;
  const std::filesystem::path named = std::filesystem::weakly_canonical(reported, ec);
  for (const std::string& f : *failed) {
    const std::filesystem::path path = std::filesystem::weakly_canonical(f, ec);
    if (path == named) return true;
    if (path.filename().string()[0] == '.') return true;  // a replacement's new file
  }
  return false;
}

// ---- Traps ----

void set_trap(const std::string& path, trap kind, const std::string& link_target) {
  std::error_code ec;
  if (kind == trap::none) return;
  // mkfifo and create_symlink fail on an existing name. For a link, remove_all deletes the link
  // and not its target.
  std::filesystem::remove_all(path, ec);
  switch (kind) {
    case trap::folder:
      std::filesystem::create_directory(path, ec);
      break;
    case trap::fifo:
      if (mkfifo(path.c_str(), 0600) != 0) finding("mkfifo failed");
      break;
    case trap::link:
      // A relative target would be resolved from the link's own folder, which is why set_traps
      // passes absolute ones.
      std::filesystem::create_symlink(link_target, path, ec);
      break;
    case trap::device:
      std::filesystem::create_symlink("/dev/null", path, ec);
      break;
    case trap::dangling:
      // The target's folder is absent too, so opening the link for writing cannot create the file.
      std::filesystem::create_symlink("no_such_folder/none", path, ec);
      break;
    default:
      break;
  }
}

}  // namespace kodra::fuzz

// The stream wrappers (linked with --wrap=fopen,--wrap=fopen64,--wrap=fdopen,
// --wrap=fclose).
extern "C" {

// The set holds the stream the program sees; closing that one also closes the real stream beneath
// it, through cookie_close.
std::FILE* __wrap_fopen(const char* path, const char* mode) {
  std::FILE* f = kodra::fuzz::with_faults(__real_fopen(path, mode), path, mode);
  if (f != nullptr && kodra::fuzz::tracking) kodra::fuzz::tracked().insert(f);
  return f;
}

std::FILE* __wrap_fopen64(const char* path, const char* mode) {
  std::FILE* f = kodra::fuzz::with_faults(__real_fopen64(path, mode), path, mode);
  if (f != nullptr && kodra::fuzz::tracking) kodra::fuzz::tracked().insert(f);
  return f;
}

std::FILE* __wrap_fdopen(int fd, const char* mode) {
  // The file's name, for the list of failed writes.
  std::error_code ec;
  const std::string path =
      std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
  std::FILE* f = kodra::fuzz::with_faults(__real_fdopen(fd, mode), path, mode);
  if (f != nullptr && kodra::fuzz::tracking) kodra::fuzz::tracked().insert(f);
  return f;
}

int __wrap_fclose(std::FILE* f) {
  // Erased even when tracking is off: a stream opened earlier under tracking would otherwise be
  // closed a second time by close_tracked_streams.
  kodra::fuzz::tracked().erase(f);
  return __real_fclose(f);
}

}  // extern "C"
