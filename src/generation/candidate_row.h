// The new row of a candidate, written out from a complete split, and the
// consistency checks of the split's totals.
#pragma once

#include <cstdint>

namespace kodra {

// Writes new_row[1..N - K] from the split: for the parent's cells (t, j),
// t = 0..t_last, j = 0..q - 1, with h = rest_counts[t][0][j] > 0, in order,
// split_counts[t][v][j] copies of v for v = 0..q - 1 (only up to v_last for
// t = t_last); a cell that received s < h columns leaves h - s positions at
// -3. So the columns of A stay in lexicographic order. `placed` receives
// the number of columns written. A cell that received more than h columns
// ends the run with the assertion report "tt!=tn" before anything is
// written past it.
void expand_column_counts(int t_last, int q, int v_last, int& placed);

// Compares the total of sibling_counts over types 0..a and values 0..b - 1
// with the total of split_counts over the same types, values and positions
// 0..b - 1; a difference ends the run with the assertion report.
void check_table_totals(int a, int b);

// Sums split_counts over the types before t, the values before v of type t
// and the positions 0..j of value v, and ends the run with the assertion
// report "PUTN1!=putnh" when the sum differs from `total`.
void check_put_total(int j, int q, int v, int t, int total);

// a^b by repeated squaring in 32-bit arithmetic (wrapping), 1 for b <= 0.
int32_t int_power_squaring(int32_t a, int32_t b);

}  // namespace kodra
