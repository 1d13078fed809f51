// The console readers on arbitrary standard input.
//
// The first byte chooses what reads the console: the equivalence menu, the
// two print-option menus, the dialogs of the result-collection tools, the
// line readers of the dialogs one after the other, the launcher (as the
// executable starts it, and with the generation program run once first),
// the weights-and-distance menu or the generation menu; the remaining bytes
// are the whole standard input. Whatever they hold, the reader must end -- no
// hang (libFuzzer's time limit per input) -- with status 0 or 1: by its Exit
// item, at the end of the input, or through the program's own failure paths.
//
// The inputs stay inside the private folder: an input holding '/' is refused
// (a typed file name could otherwise reach any file), files grow to at most
// kFileLimit bytes (a longer write fails as on a full disk, which the program
// reports), and the heap is bounded (support/memory_budget.cpp). The store
// has 11 files of kSlots slots at every start. The random-code writers of
// items 6 and 7 are seeded with a fixed calendar time (an input does the same
// every time it runs) and write at most kRandomMatrices matrices of at most
// kRandomEntries entries: larger valid requests are refused, the way sizes
// past their limits are, since the canonical search of a matrix with hundreds
// of equal columns takes longer than the time limit (a 1 x 300 matrix of
// ones some seconds in this build) -- honest work, not what this target is
// after. Generation runs are bounded the same way: at most kGenLength,
// kGenDim and kGenField for N, K and q, and kGenRuns runs per input. Before every
// input the folder holds the menu's input file RES_DIR0/EXAM (two equivalent
// 2 x 3 matrices), the parts p0/f and p1/f of a collection (text with blocks and
// count triples) and the file s of blocks to split; between inputs the
// program's state is set back to that of a fresh start.
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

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

namespace kodra::fuzz {
namespace {

// Small enough that a run on what items 6 and 7 can write stays quick.
constexpr rlim_t kFileLimit = 4096;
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

void set_file_limit(rlim_t limit) {
  rlimit r{};
  getrlimit(RLIMIT_FSIZE, &r);
  r.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &r);
}

// What the exit of the program would close: the store files, the results
// file, and every other stream the input opened.
void close_program_streams() {
  for (std::FILE*& h : form_files.handle) close_and_clear(h);
  close_and_clear(results_file);
  close_tracked_streams();
}

// Back to a fresh start: no stream open, the store's sizes of the set-up,
// the print options of a fresh program, the files of the folder as above.
void fresh_state() {
  close_program_streams();
  if (hash_file_count != 11 || hash_table_size != kSlots) {
    hash_file_count = 11;
    hash_table_size = kSlots;
    slot_table_reshape();
  }
  std::memcpy(print_flags, fresh_print_flags, sizeof print_flags);
  output_path = work_dir + "RESULTS";
  NONEQU = 0;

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

void run_entry(uint8_t which) {
  switch (which >= 7 && which <= 10 ? which : which % 7) {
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
}  // namespace kodra::fuzz

// ---- Link-time wrappers of this target (see CMakeLists.txt) ----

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
constexpr int kGenRuns = 4;
int gen_runs_left = kGenRuns;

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

#define KODRA_WRAP_WRITER(mangled)                                                         \
  extern "C" bool __real_##mangled(const std::string&, int, int, int, int);                \
  extern "C" bool __wrap_##mangled(const std::string& path, int n, int k, int q, int num) { \
    if (too_large(n, k, q, num)) return refuse(n, k, q, num);                             \
    return __real_##mangled(path, n, k, q, num);                                          \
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
  if (gen_runs_left == 0) {
    std::printf(" At most %d generation runs in one input; nothing generated\n", kGenRuns);
    return false;
  }
  --gen_runs_left;
  return __real__ZN5kodra16start_generationEv();
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace kodra;
  fuzz::enter_private_dir("console", argc, argv);
  std::memcpy(fuzz::fresh_print_flags, print_flags, sizeof print_flags);
  init_globals();
  form_store_init(11, fuzz::kSlots);
  return 0;
}

// The heap bound of support/memory_budget.cpp, for one input at a time.
void memory_budget_begin();
void memory_budget_end();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kodra;
  using namespace kodra::fuzz;
  if (size == 0) return -1;
  if (std::memchr(data, '/', size) != nullptr) return -1;
  fresh_state();
  gen_runs_left = kGenRuns;
  write_whole_file(kStdin, std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  if (std::freopen(kStdin, "r", stdin) == nullptr) finding("cannot feed standard input");

  track_streams(true);
  // A write past the limit fails with EFBIG instead of raising the signal
  // (libFuzzer installs its own handler after the initialiser).
  std::signal(SIGXFSZ, SIG_IGN);
  set_file_limit(kFileLimit);
  memory_budget_begin();
  const int status = run_to_end([&] { run_entry(data[0]); });
  memory_budget_end();
  set_file_limit(RLIM_INFINITY);
  track_streams(false);
  if (status != -1 && status != 0 && status != 1)
    finding("the program ended with status " + std::to_string(status));
  close_program_streams();
  return 0;
}
