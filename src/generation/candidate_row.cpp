/*
 * Turns the column counts of a split into an explicit new row, and checks by summation that the
 * count tables agree with each other and with a running total. The tables and the row are shared
 * generation state, indexed by row t, value v and old value j. A mismatch or an index out of range
 * ends in KODRA_FAIL. A small integer power stands apart from this.
 */
#include "generation/candidate_row.h"

#include "core/report.h"
#include "generation/gen_state.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "tamsa";

void check_split_shape(int t, int q) {
  if (t < 0 || t >= GEN_TYPES || q < 1 || q > GEN_VALUES)
    KODRA_FAIL(kUnit, "(t>=0)&&(t<320)&&(q<=65)");
}

}  // namespace

// Each non-zero cell (t, j) owns h consecutive positions, filled in ascending v: h = 5 with counts
// 2 and 3 gives 0 0 1 1 1.
void expand_column_counts(int t_last, int q, int v_last, int& placed) {
  check_split_shape(t_last, q);
  const int width = gen_code.N - gen_code.K;
  if (width < 0 || width >= GEN_COLS) KODRA_FAIL(kUnit, "N-K<320");
  // Positions the split has not reached yet keep -3, which is no field value.
  for (int c = 0; c <= width; ++c) new_row[c] = -3;
  placed = 0;
  int p = 0;
  int total = 0;
  for (int t = 0; t <= t_last; ++t) {
    const int v_end = t == t_last ? v_last : q - 1;
    for (int j = 0; j < q; ++j) {
      const int h = rest_counts[t][0][j];
      if (h == 0) continue;
      total += h;
      int s = 0;
      for (int v = 0; v <= v_end; ++v) {
        const int x = split_counts[t][v][j];
        s += x;
        // More columns than the cell holds would shift every later block.
        if (x < 0 || s > h || p + x > width) KODRA_FAIL(kUnit, "tt!=tn");
        for (int c = 0; c < x; ++c) new_row[++p] = v;
        placed += x;
      }
      // Skips the unfilled rest of the cell, so later cells keep their places when the last row
      // stops at v_last.
      p += h - s;
    }
  }
  if (p != total) KODRA_FAIL(kUnit, "tt!=tn");
}

void check_table_totals(int a, int b) {
  if (a >= GEN_TYPES || b > GEN_VALUES) KODRA_FAIL(kUnit, "(a<320)&&(b<=65)");
  int64_t siblings = 0;
  int64_t split = 0;
  for (int t = 0; t <= a; ++t)
    for (int v = 0; v < b; ++v) {
      siblings += sibling_counts[t][v];
      for (int j = 0; j < b; ++j) split += split_counts[t][v][j];
    }
  if (siblings != split) KODRA_FAIL(kUnit, "sibling_total==split_total");
}

// Counts run in the order t, v, j, with j itself included; a negative j adds nothing from row v.
void check_put_total(int j, int q, int v, int t, int total) {
  check_split_shape(t, q);
  if (v < 0 || v >= q || j >= q) KODRA_FAIL(kUnit, "(v<q)&&(j<q)");
  int64_t sum = 0;
  for (int tt = 0; tt < t; ++tt)
    for (int vv = 0; vv < q; ++vv)
      for (int jj = 0; jj < q; ++jj) sum += split_counts[tt][vv][jj];
  for (int vv = 0; vv < v; ++vv)
    for (int jj = 0; jj < q; ++jj) sum += split_counts[t][vv][jj];
  for (int jj = 0; jj <= j; ++jj) sum += split_counts[t][v][jj];
  if (sum != total) KODRA_FAIL(kUnit, "PUTN1!=putnh");
}

// Unsigned arithmetic makes overflow wrap modulo 2^32, and b <= 0 gives 1. For 3^5 the result goes
// 3, then 3 * 81 = 243.
int32_t int_power_squaring(int32_t a, int32_t b) {
  uint32_t result = 1;
  uint32_t base = static_cast<uint32_t>(a);
  for (; b > 0; b >>= 1) {
    if (b & 1) result *= base;
    base *= base;
  }
  return static_cast<int32_t>(result);
}

}  // namespace kodra
