#include "support/console_harness.h"

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "core/console.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "distance/weights.h"
#include "equivalence/canon_int.h"
#include "equivalence/store.h"
#include "generation/tamsa.h"
#include "support/fuzz_support.h"
#include "tools/collect.h"
#include "tools/launcher.h"

// The heap bound of support/memory_budget.cpp, for one input at a time.
void memory_budget_begin();
void memory_budget_end();

namespace kodra::fuzz {
namespace {

// Slots per store file at every start: the smallest size the set-up takes
// (the menu's hidden item 11 may set any), so the reset of every run is cheap.
constexpr uint32_t kSlots = 1000;
const char kStdin[] = ".stdin";

int32_t fresh_print_flags[44];

const char kExam[] = "\n? 2 3 2 first\n011\n101\n? 2 3 2 second\n101\n011\n";
const char kPart[] =
    " run of part\n?2 4 2 1\n1100\n0011\n ==  Elapsed time: 0.01s\n?3 1 2\n1\n1\n1\n"
    "3 7 5\n1 5 2\n";
const char kCodes[] =
    "? 4 7 2 Hamming\n1000011\n0100101\n0010110\n0001111\n? 2 4 3 tetracode\n1011\n0112\n"
    "? 3 6 4 hexacode\n100122\n010212\n001221\n";
const char kIso[] = "?2 4 2\n1100\n0011\n?2 4 2\n1000\n0111\n?3 6 2\n100011\n010101\n001110\n";
const char kSplit[] = "? 1 3 2\n011\n? 2 3 2\n110\n011\n? 1 3 3 x\n2,0,1,\n";

constexpr int kGenRuns = 4;
int gen_runs_left = kGenRuns;
std::vector<std::string> replaced;

void set_file_limit(rlim_t limit) {
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  r.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &r);
}

void read_console_lines() {
  for (;;) {
    read_int_between(0, 50);
    read_int(3, 7, 1);
    read_int(1, 9, 0);
    read_yes_no();
    std::string line;
    read_line(line);
    read_int_line(stdin);
  }
}

void run_entry(int which) {
  switch (which) {
    case 0:
      equivalence_menu();
      break;
    case 1:
      menu_print_options_codes(work_dir + "EXAM");
      break;
    case 2:
      menu_print_options_matrices(work_dir + "EXAM");
      break;
    case 3:
      merge_run_dirs_dialog();
      break;
    case 4:
      merge_run_tables_dialog();
      break;
    case 5:
      split_by_parameters();
      break;
    case 7:
      launcher_entry(0);
      break;
    case 8:
      launcher_entry(1);
      break;
    case 9:
      weights_menu();
      break;
    case 10:
      generation_menu();
      break;
    default:
      read_console_lines();
      break;
  }
}

}  // namespace

void close_program_streams() {
  for (std::FILE*& h : form_files.handle) close_and_clear(h);
  close_and_clear(results_file);
  close_tracked_streams();
}

void console_initialize(const char* target, int* argc, char*** argv) {
  enter_private_dir(target, argc, argv);
  std::memcpy(fresh_print_flags, print_flags, sizeof print_flags);
  init_globals();
  form_store_init(11, kSlots);
}

bool console_fresh_input(const uint8_t* stdin_bytes, std::size_t size) {
  if (std::memchr(stdin_bytes, '/', size) != nullptr) return false;
  close_program_streams();
  if (hash_file_count != 11 || hash_table_size != kSlots) {
    hash_file_count = 11;
    hash_table_size = kSlots;
    slot_table_reshape();
  }
  std::memcpy(print_flags, fresh_print_flags, sizeof print_flags);
  output_path = work_dir + "RESULTS";
  NONEQU = 0;
  gen_runs_left = kGenRuns;
  replaced.clear();

  clear_private_dir({"RES_DIR0", "p0", "p1"});
  work_dir = "RES_DIR0/";
  write_whole_file(work_dir + "EXAM", kExam);
  std::filesystem::create_directory("RES_DIR");
  write_whole_file("RES_DIR/EXAM", kCodes);
  write_whole_file("RES_DIR/inp_iso.txt", kIso);
  std::filesystem::create_directory("p0");
  std::filesystem::create_directory("p1");
  write_whole_file("p0/f", kPart);
  write_whole_file("p1/f", kPart);
  write_whole_file("s", kSplit);

  write_whole_file(kStdin, std::string(reinterpret_cast<const char*>(stdin_bytes), size));
  if (std::freopen(kStdin, "r", stdin) == nullptr) finding("cannot feed standard input");
  return true;
}

int console_run(int entry) {
  track_streams(true);
  // A write past the limit fails with EFBIG instead of raising the signal
  // (libFuzzer installs its own handler after the initialiser).
  std::signal(SIGXFSZ, SIG_IGN);
  set_file_limit(kFileLimit);
  memory_budget_begin();
  const int status = run_to_end([&] { run_entry(entry); });
  memory_budget_end();
  set_file_limit(RLIM_INFINITY);
  track_streams(false);
  return status;
}

const std::vector<std::string>& files_replaced_by_writers() { return replaced; }

}  // namespace kodra::fuzz

// ---- Link-time wrappers of the targets (see CMakeLists.txt) ----

// The calendar time that seeds the random-code writers.
extern "C" std::time_t __wrap_time(std::time_t* t) {
  if (t != nullptr) *t = 0;
  return 0;
}

namespace {

constexpr int kRandomMatrices = 2;
constexpr int64_t kRandomEntries = 24;
constexpr double kRandomWords = 65536.0;
constexpr int kGenLength = 8;
constexpr int kGenDim = 4;
constexpr int kGenField = 5;

// A valid request that would write more than the bound.
bool too_large(int n, int k, int q, int num) {
  // q^k in floating point: a loop multiplying by q never passes the bound when
  // q is 0 or +-1 and ran k (up to 2^31) times; such a q goes to the writer,
  // which refuses it.
  if (k < 1 || n < k || num < 0) return false;
  return num > kRandomMatrices || static_cast<int64_t>(n) * k > kRandomEntries ||
         std::pow(static_cast<double>(q), k) > kRandomWords;
}

bool refuse(int n, int k, int q, int num) {
  std::printf(" Invalid sizes n = %d, k = %d, q = %d, num = %d for this run: at most %d matrices of "
              "%lld entries and %.0f codewords; no file written\n", n, k, q, num, kRandomMatrices,
              static_cast<long long>(kRandomEntries), kRandomWords);
  return false;
}

}  // namespace

// A writer that completes replaces its file: the targets note it.
#define KODRA_WRAP_WRITER(mangled)                                                         \
  extern "C" bool __real_##mangled(const std::string&, int, int, int, int);                \
  extern "C" bool __wrap_##mangled(const std::string& path, int n, int k, int q, int num) { \
    if (too_large(n, k, q, num)) return refuse(n, k, q, num);                             \
    const bool written = __real_##mangled(path, n, k, q, num);                            \
    if (written) kodra::fuzz::replaced.push_back(path);                                    \
    return written;                                                                       \
  }
KODRA_WRAP_WRITER(_ZN5kodra21gen_random_systematicERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiiii)
KODRA_WRAP_WRITER(_ZN5kodra20gen_random_with_onesERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiiii)
KODRA_WRAP_WRITER(_ZN5kodra22gen_random_quasicyclicERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEEiiii)

// A generation run within the bounds, else a message and no run. An input
// asking for run after run (one asked for 177 in a row, 5 s) gets kGenRuns.
extern "C" bool __real__ZN5kodra16start_generationEv();
extern "C" bool __wrap__ZN5kodra16start_generationEv() {
  using namespace kodra;
  if (gen_code.N > kGenLength || gen_code.K > kGenDim || gen_code.q > kGenField) {
    std::printf(" Sizes N = %d, K = %d, q = %d for this run: at most %d, %d, %d; nothing generated\n",
                gen_code.N, gen_code.K, gen_code.q, kGenLength, kGenDim, kGenField);
    return false;
  }
  if (kodra::fuzz::gen_runs_left == 0) {
    std::printf(" At most %d generation runs in one input; nothing generated\n", kodra::fuzz::kGenRuns);
    return false;
  }
  --kodra::fuzz::gen_runs_left;
  return __real__ZN5kodra16start_generationEv();
}
