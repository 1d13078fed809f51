/*
 * Tests the candidate in gen_code straight from its entries, without listing codewords, and
 * decides per run whether weights need testing one by one. The marks that mark_zero_columns leaves
 * in row 0 are what the codeword searches use to drop columns, so they must be fresh for the
 * current candidate. The weight decision reads gen_settings and doubly_even, so both must be final
 * before it is made.
 */
#include "generation/restrictions.h"

#include <algorithm>

#include "core/field.h"
#include "generation/gen_state.h"
#include "generation/settings.h"
#include "linalg/divisible.h"

namespace kodra {
namespace {

// Columns i and j (both non-zero) span the same point.
bool proportional(int i, int j) {
  const int k = gen_code.k;
  // Each factor is the inverse of its column's first non-zero entry, so both columns are compared
  // scaled to a leading 1. Over GF(5), (2,4) gets alpha 3 and becomes (1,2), which matches (1,2)
  // with beta 1. Two zero columns would leave both factors 0 and compare equal, so callers exclude
  // them first.
  int alpha = 0, beta = 0;
  for (int r = 1; r <= k && alpha == 0; ++r) {
    const int a = gen_code[r][i], b = gen_code[r][j];
    if ((a == 0) != (b == 0)) return false;
    if (a != 0) {
      alpha = gf_inv[a];
      beta = gf_inv[b];
    }
  }
  for (int s = 1; s <= k; ++s)
    if (gf_mul[gen_code[s][i]][alpha] != gf_mul[gen_code[s][j]][beta]) return false;
  return true;
}

// Every switched-on weight 1..N is a multiple of `divisor`.
bool allowed_weights_divisible(int divisor) {
  const int N = std::min(gen_settings.N, GEN_MAX_N);
  for (int w = 1; w <= N; ++w)
    if (gen_settings.WEIGHT[w] == 1 && w % divisor != 0) return false;
  return true;
}

}  // namespace

bool is_zero_column(int c) {
  for (int r = 1; r <= gen_code.k; ++r)
    if (gen_code[r][c] != 0) return false;
  return true;
}

bool test_last_row_sum() {
  const int k = gen_code.k, n = gen_code.n, q = gen_code.q;
  if (k < 2) return true;
  const auto& lower = gen_code[k];
  const auto& upper = gen_code[k - 1];
  if (q == 2) {
    int count = 0;
    // The sum of two rows has weight equal to the number of columns where they differ. Two rows of
    // weight 4 sharing 2 ones differ in 4 columns and pass; sharing 1 they differ in 6 and fail.
    if (doubly_even == 1) {
      for (int c = 1; c <= n; ++c) count += lower[c] != upper[c];
      return count % 4 == 0;
    }
    for (int c = 1; c <= n; ++c) count += lower[c] == 1 && upper[c] == 1;
    return count % 2 == 0;
  }
  if (q != 3 && q != 4) return true;
  int sum = 0;
  for (int c = 1; c <= n; ++c) {
    int x = lower[c];
    if (q == 4 && x >= 2) x = 5 - x;  // conjugate x^2 exchanges 2 and 3
    sum = gf_add[sum][gf_mul[x][upper[c]]];
  }
  return sum == 0;
}

int mark_zero_columns() {
  const int n = gen_code.n;
  // Clearing comes before the early return, so a one-row candidate does not inherit marks from an
  // earlier one.
  std::fill(gen_code[0].begin(), gen_code[0].begin() + n + 1, 0);
  if (gen_code.k < 2) return 0;
  int z = 0;
  for (int c = 1; c <= n; ++c)
    if (is_zero_column(c)) {
      gen_code[0][c] = 1;
      ++z;
    }
  return z;
}

bool has_zero_column() {
  for (int c = 1; c <= gen_code.n; ++c)
    if (is_zero_column(c)) return true;
  return false;
}

bool has_proportional_columns() {
  const int n = gen_code.n;
  for (int i = 1; i < n; ++i) {
    if (is_zero_column(i)) continue;
    for (int j = i + 1; j <= n; ++j)
      if (!is_zero_column(j) && proportional(i, j)) return true;
  }
  return false;
}

bool weight_divisibility_implied() {
  const int dw = gen_settings.W_div;
  const int q = gen_settings.Q;
  const bool ort = gen_settings.ORT == 1;
  if (dw <= 1) return true;
  // Even rows span an even binary code.
  if (q == 2 && dw == 2) return allowed_weights_divisible(2);
  // Doubly-even rows whose pair sums are doubly even span a doubly-even code.
  if (q == 2 && dw == 4) return ort && doubly_even == 1 && allowed_weights_divisible(4);
  // Self-orthogonal ternary codes have weights divisible by 3, Hermitian
  // self-orthogonal quaternary codes even weights.
  if (q == 3 && dw == 3) return ort && allowed_weights_divisible(3);
  if (q == 4 && dw == 2) return ort && allowed_weights_divisible(2);
  return false;
}

void set_weight_restriction_flag() {
  gen_settings_record& s = gen_settings;
  // Step 0 means no progression applies, and the flag keeps its value up to the last line.
  int step = 0;
  if (s.ORT == 0) {
    step = s.W_div;
  } else if (s.ORT == 1) {
    if (s.Q == 3) step = 3;
    if (s.Q == 4) step = 2;
    if (s.Q == 2) step = doubly_even == 1 ? 4 : 2;
  }
  if (step != 0) {
    step = std::max(step, 1);
    const int N = std::min(s.N, GEN_MAX_N);
    s.weight_restricted = 0;
    // With ORT 1, Q 3, D 6 and N 12 this looks at weights 6, 9 and 12; a switched-off 7 does not
    // count.
    for (int w = std::max(s.D, 1); w <= N; w += step)
      if (s.WEIGHT[w] == 0) s.weight_restricted = 1;
  }
  if (!weight_divisibility_implied()) s.weight_restricted = 1;
}

}  // namespace kodra
