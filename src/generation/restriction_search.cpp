// The restrictions that search the candidate's codewords or its dual's.
#include <cstdio>

#include "core/infset.h"
#include "distance/mindist.h"
#include "distance/spectrum.h"
#include "equivalence/file_frame.h"
#include "generation/gen_state.h"
#include "generation/restrictions.h"
#include "generation/settings.h"
#include "linalg/rank.h"

namespace kodra {
namespace {

// gen_matrix := the columns c (1..n) of the candidate for which keep(c)
// holds, in the order `reversed` gives (rows reversed with them), over q;
// extra := required distance.
template <class Keep>
void copy_candidate(Keep keep, bool reversed, int required) {
  const int k = gen_code.k, n = gen_code.n;
  qmat_init(gen_matrix, k, n, gen_code.q);
  int columns = 0;
  for (int step = 1; step <= n; ++step) {
    const int c = reversed ? n - step + 1 : step;
    if (!keep(c)) continue;
    ++columns;
    for (int i = 1; i <= k; ++i) {
      const int row = reversed ? k - i + 1 : i;
      gen_matrix.a[row][columns] = static_cast<uint8_t>(gen_code[i][c]);
    }
  }
  gen_matrix.k = k;
  gen_matrix.extra = required;
  gen_matrix.n = columns;
}

// Codes with at most this many codewords are searched by listing them all.
constexpr uint64_t kListAllWords = uint64_t{1} << 20;

// No non-zero word of weight below code.extra: full enumeration for small
// dimensions of small codes, the information-set search otherwise. Both give
// the same answer.
bool distance_at_least_required(const qmat& code, int full_below) {
  if (code.k < full_below && saturating_power(code.q, code.k) <= kListAllWords)
    return mindist_atleast_required_full(code) == 1;
  return mindist_atleast_required(code) == 1;
}

// Every weight present in gen_matrix has its WEIGHT flag.
bool weights_all_allowed() {
  spectrum_count(gen_matrix);
  for (int w = 1; w <= gen_matrix.n; ++w)
    if (infsettv.Aspec[static_cast<std::size_t>(w)] > 0 && gen_settings.WEIGHT[w] == 0)
      return false;
  return true;
}

}  // namespace

bool test_generated_reversed(int /*kind*/) {
  mark_zero_columns();
  // The zero columns of A come first, so the reversed candidate without them
  // is its first n - z columns.
  copy_candidate([](int c) { return gen_code[0][c] == 0; }, true, gen_code.dreq);
  if (gen_settings.weight_restricted == 1) return weights_all_allowed();
  // The unit columns keep the rows independent, so d >= 1 always holds.
  if (gen_code.dreq <= 1) return true;
  return distance_at_least_required(gen_matrix, 10);
}

bool test_generated_dual_conditions() {
  gen_code.dlev = gen_code.k + gen_code.DD - gen_code.K;
  const int dlev = gen_code.dlev;
  if (dlev <= 1) return true;
  // gen_matrix has lost the zero columns, and so would its dual the words of
  // weight 1 they stand for: every level that needs dual distance 2 or more
  // refuses them here.
  if (has_zero_column()) return false;
  if (dlev == 2) return true;
  if (dlev == 3) return !has_proportional_columns();
  qmat_dual(gen_dual, gen_matrix);
  gen_dual.extra = dlev;
  if (gen_dual.k <= 0) return true;  // the whole space: no dual word at all
  return distance_at_least_required(gen_dual, 10);
}

bool test_generated_distance() {
  mark_zero_columns();
  copy_candidate([](int c) { return gen_code[0][c] == 0; }, false, gen_code.d);
  if (gen_settings.W_div < 2) return distance_at_least_required(gen_matrix, 20);
  if (gen_code.k > 12) std::printf("BIG COUNT\n");
  return weights_all_allowed();
}

bool test_generated_with_dual_rank() {
  copy_candidate([](int c) { return !is_zero_column(c); }, false, gen_code.dreq);
  return qmat_hull_trivial(gen_matrix, gen_dual);
}

bool test_generated_selected_columns(const std::vector<uint8_t>& selected) {
  copy_candidate(
      [&](int c) { return static_cast<std::size_t>(c) < selected.size() && selected[c] != 0; },
      false, gen_code.dreq);
  return distance_at_least_required(gen_matrix, 10);
}

}  // namespace kodra
