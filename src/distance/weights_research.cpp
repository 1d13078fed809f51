// Research runs of the weights-and-distance program: the overlap filter of
// the hidden item 55 and the timing comparison of the two spectrum methods.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/checked_write.h"
#include "core/clock.h"
#include "core/field.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "distance/spectrum.h"
#include "distance/transform.h"
#include "distance/weights.h"
#include "distance/weights_int.h"

namespace kodra {
namespace {

// The filter's shape: binary codes of length 63 and dimension 7, whose 127
// non-zero codewords are tested against their 36 lightest ones.
constexpr int kFilterLength = 63;
constexpr int kFilterDim = 7;
constexpr int kFilterWords = 127;
constexpr int kFilterRows = 36;

bool overlap_allowed(int s) { return s == 0 || s == 16 || s == 20; }

// The test on the sorted byte store: for every pair (i, j), the non-zero
// positions of word j where word i is zero number 0, 16 or 20. The walk
// stops at the first pair that fails; `last` is the count of the last pair
// it formed in the last row it entered (0 when the failure came in an
// earlier row, whose later rows are entered but not walked).
bool passes_overlap_filter(int& last) {
  bool failed = false;
  for (int i = 1; i <= kFilterRows; ++i) {
    last = 0;
    if (failed) continue;
    const uint8_t* ci = dmatq.a[i];
    for (int j = 1; j <= kFilterWords; ++j) {
      const uint8_t* cj = dmatq.a[j];
      int s = 0;
      for (int p = 1; p <= kFilterLength; ++p)
        if (ci[p] == 0) s += cj[p];
      last = s;
      if (!overlap_allowed(s)) {
        failed = true;
        break;
      }
    }
  }
  return !failed;
}

bool filter_shape_ok(const qmat& code) {
  return code.q == 2 && code.n == kFilterLength && code.k == kFilterDim;
}

}  // namespace

void run_filter_experiment(const std::string& input) {
  init_globals();
  weights_files files;
  if (!weights_open(files, input, input + "_r")) return;
  qmat code;
  int passed = 0;
  while (weights_next_code(files, code)) {
    const int t = code.number;
    if (!filter_shape_ok(code)) {
      std::printf(" Code %d is not a binary [%d,%d] code and is skipped\n", t, kFilterLength,
                  kFilterDim);
      continue;
    }
    word_packing = 0;
    if (!all_codewords_sorted_by_weight(code)) continue;
    if (infsettv.nwords != kFilterWords) {
      std::printf(" Code %d has dependent rows and is skipped\n", t);
      continue;
    }
    int last = 0;
    if (passes_overlap_filter(last)) {
      ++passed;
      write_qmat_ext(files.out, dmatq, kFilterWords, t, "1");
      write_qmat_ext(files.out, code, kFilterDim, t, "1");
      weights_check_output(files);
    }
    if (t % 1000 == 0) {
      std::printf("NUM %d", t);
      std::printf("\n");
      std::printf("  MD %d  br %lld  %d   OOKK %d\n", infsettv.minwt,
                  static_cast<long long>(infsettv.nwords), last, passed);
    }
  }
  weights_close(files);
}

void compare_spectrum_algorithms(int q, int k, int n) {
  init_globals();
  if (k < 1 || n < 1 || !charvec_size_ok(k, q) || !set_field(q)) return;
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  qmat code;
  qmat_init(code, k, n, q);
  code.k = k;
  for (int i = 1; i <= k; ++i)
    for (int j = 1; j <= n; ++j) code.a[i][j] = static_cast<uint8_t>(std::rand() % q);
  imat scratch;
  if (!charvec_table_shape(charvec_table, scratch, k, q)) return;
  const uint64_t theta = charvec_theta(k, q);

  std::printf("\n");
  std::printf("Start 1\n");
  double start = cpu_seconds();
  spectrum_count(code);
  const double old_time = cpu_seconds() - start;
  append_spectrum_a("RES");
  {
    std::FILE* f = open_checked_output("RES", "a");
    std::fprintf(f,
                 "\n========================= NEW===n %d  k  %d  q %d tita %llu"
                 "======================================================================\n",
                 n, k, q, static_cast<unsigned long long>(theta));
    std::fprintf(f, "\n Time for OLD AlG s=  %6.3f seconds", old_time);
    checked_close(f, "RES");
  }
  std::printf("FINISH 1\n");

  std::printf("Start 3\n");
  start = cpu_seconds();
  charvec_counts(code, charvec_table);
  spectrum_by_charvec(charvec_table, scratch);
  const double new_time = cpu_seconds() - start;
  {
    std::FILE* f = open_checked_output("RES", "a");
    std::fprintf(f, "\n Time for NEW AlG s=  %6.3f seconds", new_time);
    checked_close(f, "RES");
  }
  append_spectrum_b("RES");
  std::printf("FINISH 3\n");
  imat_free(charvec_table);
  imat_free(scratch);
}

}  // namespace kodra
