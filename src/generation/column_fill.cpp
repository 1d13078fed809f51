/*
 * Turns column counts into the entries of one row of a code table and then sets the table's length
 * and dimension to match. The first three functions share fill_runs, which walks blocks and values
 * in order and moves one column cursor through put_run. The other two write directly, within
 * limits taken from N - K, and also write row 0.
 */
#include "generation/column_fill.h"

#include <algorithm>

#include "core/report.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "tamsa";

void check_row(int row) {
  if (row < 0 || row >= GEN_ROWS) KODRA_FAIL(kUnit, "(row>=0)&&(row<120)");
}

void check_values(int q, int blocks) {
  if (q < 0 || q > GEN_VALUES || blocks < 0 || blocks > GEN_TYPES)
    KODRA_FAIL(kUnit, "(q<=65)&&(blocks<=320)");
}

// Writes `count` copies of `value` into `row` from column `col` on.
void put_run(gen_table& table, int row, int& col, int count, int value) {
  // Tested before the first write, so a run that would pass column 319 stores none of its copies;
  // ending exactly at 320 is allowed.
  if (count < 0 || col + count > GEN_COLS) KODRA_FAIL(kUnit, "col<320");
  for (int c = 0; c < count; ++c) table[row][col++] = value;
}

// Copies of j for counts[b][j] (get(b, j)), b = 0..blocks - 1, j = 0..q - 1,
// into `row` from column `first`; returns the number written.
template <class Count>
int fill_runs(gen_table& table, int row, int first, int q, int blocks, Count get) {
  check_row(row);
  check_values(q, blocks);
  int col = first;
  for (int b = 0; b < blocks; ++b)
    for (int j = 0; j < q; ++j) put_run(table, row, col, get(b, j), j);
  return col - first;
}

}  // namespace

void columns_from_multiplicities(gen_table& table, const count_cube& counts, int q, int blocks,
                                 int a) {
  // Row a - 1 is used, so a = 0 fails check_row.
  table.n = fill_runs(table, a - 1, 0, q, blocks,
                      [&](int b, int j) { return counts[b][0][j]; });
  table.k = a;
}

void columns_from_multiplicities_b(gen_table& table, const count_cube& counts, int q,
                                   int blocks, int a) {
  // With one block, counts 2, 0, 1, q = 3 and a = 2, columns 1..3 of row 2 become 0, 0, 2 and n =
  // 2 + 3 = 5.
  table.n = a + fill_runs(table, a, 1, q, blocks, [&](int b, int j) { return counts[b][0][j]; });
  table.k = a;
}

void columns_from_multiplicities_c(gen_table& table, const count_plane& counts, int q,
                                   int blocks, int a) {
  table.n = a + fill_runs(table, a, 1, q, blocks, [&](int b, int j) { return counts[b][j]; });
  table.k = a;
}

void columns_from_multiplicities_d(gen_table& table, const count_plane& counts, int q,
                                   int types, int a) {
  check_row(a);
  check_values(q, types);
  const int limit = std::min(table.N - table.K, GEN_COLS - 1);
  table[0].fill(0);
  table[a].fill(0);
  int col = 1;
  // All three loops test the limit, so surplus counts are dropped without a report, while n
  // follows N - K even if fewer columns were filled.
  for (int t = 0; t < types && col <= limit; ++t)
    for (int v = 0; v < q && col <= limit; ++v)
      for (int c = 0; c < counts[t][v] && col <= limit; ++c, ++col) {
        table[0][col] = t;
        table[a][col] = v;
      }
  table.n = a + table.N - table.K;
  table.k = a;
  table.q = q;
}

void columns_from_table(gen_table& table, int q, int a) {
  check_row(a);
  const int last = table.N - table.K;
  if (last < 0 || last >= GEN_COLS) KODRA_FAIL(kUnit, "N-K<320");
  table.k = a;
  table.q = q;
  table.n = last + a;
  // Column 0 is copied too, though new_row does not use that index.
  for (int c = 0; c <= last; ++c) {
    table[a][c] = new_row[c];
    table[0][c] = 0;
  }
}

}  // namespace kodra
