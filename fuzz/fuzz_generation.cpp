// The generation program's readers on arbitrary bytes.
//
// The first byte chooses the reader, the rest is the file it reads:
//   0  the settings file in the labelled form: read_settings must leave
//      values in range, and what write_settings writes of them reads back
//      the same;
//   1  the same in the numeric form (read_settings_numeric and
//      write_settings_numeric);
//   2  a level file: every record read by both record readers (a header
//      outside the tables ends the input through the assertion report, an
//      outcome like any other), and every record read by read_table_65,
//      written back as the level-file writer lays records out, reads back
//      the same;
//   3  the level-1 files of a generation run: bytes 1..3 choose q (2, 3, 4,
//      5), N (2..8) and K (2..min(N, 4)), the rest replaces real_sol.1 and
//      sol.1 after the run has written them (up to a '|' byte the parents
//      file real_sol.1, after it the patterns file sol.1; without one both
//      get the same bytes, as the run writes them); the run must end, with
//      status 0 or 1 when it ends the program, or reach its budget of
//      kRunSeconds of processor time;
//   4  inp_iso.txt of the isoduality check, its blocks asking for at most
//      kMaxIsoK rows and 2 kMaxIsoK columns (an input with a larger header
//      is refused before anything is read); byte 1 chooses the kind of
//      report. Every pair of blocks written has the code's dual first (its
//      rows orthogonal to the code's and of full rank), a code reported
//      isodual has the weight distribution of its dual, and for lengths up
//      to kBruteLength the answer is the one a search over every
//      permutation of the coordinates gives.
// Everything happens in the private folder (the current folder and its
// RES_DIR/), emptied before every input.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numeric>
#include <string>
#include <vector>

#include "core/init.h"
#include "core/shared_state.h"
#include "equivalence/store.h"
#include "generation/tamsa.h"
#include "support/fuzz_support.h"

namespace kodra::fuzz {
namespace {

constexpr int kMaxIsoK = 8;
constexpr int kBruteLength = 8;

// The bytes of the input meant for the files, and whether the level-1 files
// of the next generation run are to be replaced by them.
std::string parents_bytes, patterns_bytes;
bool replace_level1 = false;

// A run from given level-1 files stops at the first candidate after
// kRunSeconds of processor time. Level-1 files made up by the fuzzer (one
// record many times over, say) make long runs that are not wrong (one such
// input tested 99462 candidates, where the real run of its sizes tests 1354;
// another spent 5 s on a loaded machine in 50000 candidates of [8,4;5]), and
// every input must stay far under the time limit. A count of candidates does
// not bound the time: their cost differs tenfold between runs. The seed runs
// from real level-1 files take less than half the budget.
constexpr double kRunSeconds = 0.1;
std::clock_t run_deadline = -1;  // -1: no budget
struct run_budget_spent {};

std::string bytes_text(const uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

void expect_no_end(int status, const char* what) {
  if (status != -1) finding(std::string(what) + " ended the program (status " + std::to_string(status) + ")");
}

// ---- Settings ----

bool same_settings(const gen_settings_record& a, const gen_settings_record& b) {
  if (a.N != b.N || a.K != b.K || a.D != b.D || a.Q != b.Q || a.W_div != b.W_div || a.ORT != b.ORT ||
      a.DD != b.DD || a.LEVof_PARALEL != b.LEVof_PARALEL || a.BF != b.BF || a.LevBF != b.LevBF)
    return false;
  for (int w = 1; w <= a.N; ++w)
    if (a.WEIGHT[static_cast<std::size_t>(w)] != b.WEIGHT[static_cast<std::size_t>(w)]) return false;
  for (int j = 2; j <= a.K; ++j)
    if (a.PROPORTIONAL[static_cast<std::size_t>(j)] != b.PROPORTIONAL[static_cast<std::size_t>(j)])
      return false;
  return true;
}

void check_settings(const std::string& text, bool numeric) {
  write_whole_file(settings_file_name, text);
  gen_code.N = 0;
  gen_settings_record first{};
  expect_no_end(run_to_end([&] { numeric ? read_settings_numeric(first) : read_settings(first); }),
                "the settings reader");
  if (!settings_in_range(first)) finding("the settings reader left values out of range");
  gen_settings = first;
  expect_no_end(run_to_end([&] { numeric ? write_settings_numeric(settings_file_name) : write_settings(); }),
                "the settings writer");
  gen_settings_record second{};
  expect_no_end(run_to_end([&] { numeric ? read_settings_numeric(second) : read_settings(second); }),
                "the settings reader");
  if (!same_settings(first, second)) finding("the settings written do not read back the same");
}

// ---- Level files ----

count_cube cube;
count_plane plane, echo;

// Runs `read` at every '?' of the file until it ends or a record ends the
// program (status 1 only).
template <typename Read>
void each_record(const std::string& path, Read read) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) finding("cannot open the level file");
  for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f)) {
    if (ch != '?') continue;
    const int status = run_to_end([&] { read(f); });
    if (status == 1) break;
    if (status != -1) finding("a record reader ended the program with status " + std::to_string(status));
  }
  std::fclose(f);
}

void check_level_file(const std::string& text) {
  const std::string path = "level";
  write_whole_file(path, text);
  each_record(path, [](std::FILE* f) {
    int32_t cols = 0, rows = 0, serial = 0, flag = 0;
    read_table_4225(f, cube, cols, rows, serial, flag);
  });
  each_record(path, [](std::FILE* f) {
    int32_t cols = 0, rows = 0, serial = 0, flag = 0;
    read_table_65(f, plane, cols, rows, serial, flag);
    // The record as the writer lays it out, read back.
    text_sink out;
    std::fprintf(out.f, "\n? %d %d %d %d\n", cols, rows, serial, flag);
    for (int t = 0; t < rows; ++t)
      for (int v = 0; v < cols; ++v) std::fprintf(out.f, "%d ", plane[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)]);
    const std::string written = out.text();
    std::FILE* back = open_text(written);
    while (std::fgetc(back) != '?') {
    }
    int32_t cols2 = 0, rows2 = 0, serial2 = 0, flag2 = 0;
    const int status = run_to_end([&] { read_table_65(back, echo, cols2, rows2, serial2, flag2); });
    std::fclose(back);
    if (status != -1) finding("a record as the writer lays it out ended the reader");
    if (cols2 != cols || rows2 != rows || serial2 != serial || flag2 != flag)
      finding("a record header does not read back the same");
    for (int t = 0; t < rows; ++t)
      for (int v = 0; v < cols; ++v)
        if (echo[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)] != plane[static_cast<std::size_t>(t)][static_cast<std::size_t>(v)])
          finding("a record body does not read back the same");
  });
}

// ---- A generation run from given level-1 files ----

void run_from_level1(const uint8_t* data, std::size_t size) {
  if (size < 4) return;
  const int qs[] = {2, 3, 4, 5};
  const int q = qs[data[1] % 4];
  const int N = 2 + data[2] % 7;
  const int K = 2 + data[3] % (std::min(N, 4) - 1);
  const std::string rest = bytes_text(data + 4, size - 4);
  const std::size_t bar = rest.find('|');
  parents_bytes = rest.substr(0, bar);
  patterns_bytes = bar == std::string::npos ? parents_bytes : rest.substr(bar + 1);

  gen_output_prefix.clear();
  parallel_level = 100;
  real_aut_mode = 1;
  reset_gen_settings();
  gen_settings_record& s = gen_settings;
  s.N = N;
  s.K = K;
  s.D = 1;
  s.Q = q;
  for (int w = 1; w <= N; ++w) s.WEIGHT[static_cast<std::size_t>(w)] = 1;
  replace_level1 = true;
  run_deadline = std::clock() + static_cast<std::clock_t>(kRunSeconds * CLOCKS_PER_SEC);
  int status = -1;
  try {
    status = run_to_end([] { start_generation_run(); });
  } catch (const run_budget_spent&) {
  }
  run_deadline = -1;
  replace_level1 = false;
  if (status != -1 && status != 0 && status != 1)
    finding("the generation run ended with status " + std::to_string(status));
  close_and_clear(gen_output);
  close_and_clear(gen_header);
  form_store_close(gen_store_file);
  close_tracked_streams();
}

// ---- The isoduality check ----

// False when some header asks for more than kMaxIsoK rows or 2 kMaxIsoK
// columns, read the way the check reads a header after its '?'.
bool iso_headers_small(const std::string& text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '?') continue;
    int k = 0, n = 0, q = 0;
    if (std::sscanf(text.c_str() + at + 1, "%d %d %d", &k, &n, &q) >= 2 &&
        (k > kMaxIsoK || n > 2 * kMaxIsoK))
      return false;
    // A first number past the bound with no second one is refused too.
    if (std::sscanf(text.c_str() + at + 1, "%d", &k) == 1 && k > kMaxIsoK) return false;
  }
  return true;
}

// Binary words as bit masks, coordinate c at bit c - 1.
using words = std::vector<uint32_t>;

int rank_of(words rows) {
  int rank = 0;
  for (uint32_t bit = 1; bit != 0; bit <<= 1) {
    auto pivot = std::find_if(rows.begin() + rank, rows.end(), [&](uint32_t r) { return (r & bit) != 0; });
    if (pivot == rows.end()) continue;
    std::swap(*pivot, rows[static_cast<std::size_t>(rank)]);
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (i != static_cast<std::size_t>(rank) && (rows[i] & bit)) rows[i] ^= rows[static_cast<std::size_t>(rank)];
    ++rank;
  }
  return rank;
}

std::vector<int> weight_distribution(const words& rows, int n) {
  std::vector<int> count(static_cast<std::size_t>(n) + 1, 0);
  const uint32_t total = 1u << rows.size();
  for (uint32_t x = 0; x < total; ++x) {
    uint32_t w = 0;
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (x >> i & 1) w ^= rows[i];
    ++count[static_cast<std::size_t>(__builtin_popcount(w))];
  }
  return count;
}

bool orthogonal_to(uint32_t x, const words& rows) {
  for (uint32_t r : rows)
    if (__builtin_popcount(x & r) % 2 != 0) return false;
  return true;
}

// True when a permutation of the coordinates takes the code onto its dual:
// the images of the rows are orthogonal to every row, and the dual has the
// code's size.
bool isodual_by_search(const words& rows, int n) {
  std::vector<int> perm(static_cast<std::size_t>(n));
  std::iota(perm.begin(), perm.end(), 0);
  do {
    bool all = true;
    for (uint32_t r : rows) {
      uint32_t image = 0;
      for (int c = 0; c < n; ++c)
        if (r >> c & 1) image |= 1u << perm[static_cast<std::size_t>(c)];
      if (!orthogonal_to(image, rows)) {
        all = false;
        break;
      }
    }
    if (all) return true;
  } while (std::next_permutation(perm.begin(), perm.end()));
  return false;
}

struct iso_block {
  int k = 0, n = 0, q = 0, answer = 0;
  words rows;
};

// The blocks of out_iso.txt: "? k n q answer ordinal" (the dual's) or
// "?k n q 0 0" (the code's), each with k rows of n digits.
std::vector<iso_block> iso_blocks(const std::string& text) {
  std::vector<iso_block> out;
  std::size_t at = 0;
  while ((at = text.find('?', at)) != std::string::npos) {
    iso_block b;
    int ordinal = 0;
    if (std::sscanf(text.c_str() + at + 1, "%d %d %d %d %d", &b.k, &b.n, &b.q, &b.answer, &ordinal) != 5 ||
        b.k < 0 || b.k > 2 * kMaxIsoK || b.n < 1 || b.n > 2 * kMaxIsoK)
      finding("out_iso.txt holds a block header that cannot be read");
    at = text.find('\n', at);
    for (int r = 0; r < b.k; ++r) {
      if (at == std::string::npos) finding("out_iso.txt ends inside a block");
      ++at;
      uint32_t x = 0;
      for (int c = 0; c < b.n; ++c) {
        const char ch = at + c < text.size() ? text[at + c] : '\0';
        if (ch != '0' && ch != '1') finding("out_iso.txt holds a row that is not binary");
        if (ch == '1') x |= 1u << c;
      }
      b.rows.push_back(x);
      at = text.find('\n', at);
    }
    out.push_back(b);
    if (at == std::string::npos) break;
  }
  return out;
}

void check_isoduality_file(const uint8_t* data, std::size_t size) {
  if (size < 2) return;
  const std::string text = bytes_text(data + 2, size - 2);
  if (!iso_headers_small(text)) return;
  const int kind = 1 + data[1] % 3;
  write_whole_file(work_dir + "inp_iso.txt", text);
  expect_no_end(run_to_end([&] { check_isoduality(kind); }), "the isoduality check");
  close_tracked_streams();
  const std::vector<iso_block> blocks = iso_blocks(read_whole_file(work_dir + "out_iso.txt"));
  const int per_code = kind == 2 ? 1 : 2;
  if (blocks.size() % per_code != 0) finding("out_iso.txt holds a dual without its code");
  for (std::size_t b = 0; b + per_code - 1 < blocks.size(); b += per_code) {
    const iso_block& code = blocks[b + per_code - 1];
    if (code.q != 2 || code.n != 2 * code.k || rank_of(code.rows) != code.k)
      finding("out_iso.txt reports a code that is not a binary [2k, k] code");
    bool reported = true;
    if (per_code == 2) {
      const iso_block& dual = blocks[b];
      if (dual.n != code.n || dual.k != code.n - code.k || rank_of(dual.rows) != dual.k)
        finding("the dual's block has the wrong size or rank");
      for (uint32_t r : dual.rows)
        if (!orthogonal_to(r, code.rows)) finding("the dual's block is not orthogonal to the code");
      reported = kind == 1 || dual.answer == 0;
      if (kind == 3 && dual.answer != 0 && dual.answer != 1) finding("the store's answer is not 0 or 1");
    }
    if (reported) {
      std::vector<int> dual_weights(static_cast<std::size_t>(code.n) + 1, 0);
      for (uint32_t x = 0; x < (1u << code.n); ++x)
        if (orthogonal_to(x, code.rows)) ++dual_weights[static_cast<std::size_t>(__builtin_popcount(x))];
      if (weight_distribution(code.rows, code.n) != dual_weights)
        finding("a code reported isodual has another weight distribution than its dual");
    }
    if (code.n <= kBruteLength && reported != isodual_by_search(code.rows, code.n))
      finding(reported ? "a code reported isodual is not equivalent to its dual"
                       : "an isodual code is reported as not isodual");
  }
}

}  // namespace
}  // namespace kodra::fuzz

// ---- Link-time wrapper of this target (see CMakeLists.txt) ----

// Level 1 as the run writes it, then replaced by the input's bytes when the
// input asks for that.
extern "C" void __real__ZN5kodra11seed_level1Ev();
extern "C" void __wrap__ZN5kodra11seed_level1Ev() {
  using namespace kodra;
  __real__ZN5kodra11seed_level1Ev();
  if (fuzz::replace_level1) {
    fuzz::write_whole_file(level_file_name("real_sol", 1), fuzz::parents_bytes);
    fuzz::write_whole_file(level_file_name("sol", 1), fuzz::patterns_bytes);
  }
}

// A run with a budget stops at the first candidate past it.
extern "C" int __real__ZN5kodra14test_candidateEiiiiiP8_IO_FILEiii(int, int, int, int, int, std::FILE*,
                                                                   int, int, int);
extern "C" int __wrap__ZN5kodra14test_candidateEiiiiiP8_IO_FILEiii(int last, int q, int v, int t, int r,
                                                                   std::FILE* file, int level,
                                                                   int PUTN1, int kind) {
  if (kodra::fuzz::run_deadline != -1 && std::clock() > kodra::fuzz::run_deadline)
    throw kodra::fuzz::run_budget_spent{};
  return __real__ZN5kodra14test_candidateEiiiiiP8_IO_FILEiii(last, q, v, t, r, file, level, PUTN1, kind);
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  using namespace kodra;
  fuzz::enter_private_dir("generation", argc, argv);
  init_globals();
  hash_file_count = 1;
  hash_table_size = kGenerationSlots;
  slot_table_reshape();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kodra;
  using namespace kodra::fuzz;
  if (size == 0) return -1;
  clear_private_dir({"RES_DIR"});
  make_dir("RES_DIR");
  work_dir = "RES_DIR/";
  track_streams(true);
  switch (data[0] % 5) {
    case 0:
      check_settings(bytes_text(data + 1, size - 1), false);
      break;
    case 1:
      check_settings(bytes_text(data + 1, size - 1), true);
      break;
    case 2:
      check_level_file(bytes_text(data + 1, size - 1));
      break;
    case 3:
      run_from_level1(data, size);
      break;
    default:
      check_isoduality_file(data, size);
      break;
  }
  track_streams(false);
  close_tracked_streams();
  return 0;
}
