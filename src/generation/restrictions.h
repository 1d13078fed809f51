// Restrictions a candidate code must pass before the canonical augmentation
// test: self-orthogonality of the newest rows, allowed weights or minimum
// distance, and the dual distance required at the candidate's level.
//
// Every test reads the candidate in gen_code: rows 1..k, columns 1..n
// (n = N - K + k), over q (all gen_code's fields), through the tables of the
// current field. Each new row repeats a row pattern that passed the same
// tests at the level below, so only the newest pair of rows needs the
// self-orthogonality test, and each row's weight is an allowed first-row
// weight.
#pragma once

#include <cstdint>
#include <vector>

namespace kodra {

// Self-orthogonality of rows k - 1 and k (applied when ORT = 1): q = 2 with
// doubly_even: the rows differ in a multiple of 4 columns; q = 2 otherwise:
// they share an even number of ones; q = 3: their inner product is 0; q = 4:
// their Hermitian product (row k conjugated, 2 <-> 3) is 0; any other q, and
// k < 2: true.
bool test_last_row_sum();

// Marks in row 0 (cleared over columns 0..n first) every column that is 0 in
// rows 1..k and returns their number; nothing is marked when k < 2.
int mark_zero_columns();

// True when column c is 0 in every row 1..k.
bool is_zero_column(int c);

// True when some column 1..n is 0 in every row 1..k.
bool has_zero_column();

// True when two non-zero columns 1..n are non-zero multiples of each other.
bool has_proportional_columns();

// Allowed weights (weight_restricted = 1: every weight present must have its
// WEIGHT flag) or minimum distance >= dreq (otherwise), on gen_matrix :=
// the candidate reversed (row i, column c to row k - i + 1, column
// n - c + 1) without its zero columns, extra := dreq. `kind` is not used.
bool test_generated_reversed(int kind);

// Dual distance: dlev := k + DD - K. dlev <= 1 passes. For dlev >= 2 a zero
// column fails first (its coordinate gives the dual a word of weight 1);
// then dlev = 3 fails on two proportional columns, and dlev >= 4 requires
// the dual of gen_matrix (from test_generated_reversed) to have no non-zero
// word of weight below dlev.
bool test_generated_dual_conditions();

// weight_restricted for a run: 1 when some weight of the progression D,
// D + s, ... up to N is switched off (s = W div for ORT = 0; for ORT = 1,
// s = 3 for q = 3, 2 for q = 4, and for q = 2 4 with doubly_even, else 2;
// other ORT values and q keep the flag), and also 1 whenever W div >= 2 and
// divisibility by W div does not follow from the rows' weights and the
// self-orthogonality test.
void set_weight_restriction_flag();

// True when every code that passes the other restrictions has all weights
// divisible by W div without a weight test: W div <= 1; q = 2 with W div 2
// and every allowed weight even; q = 2 with W div 4, ORT = 1, doubly_even
// and every allowed weight divisible by 4; q = 3 with W div 3, ORT = 1 and
// every allowed weight divisible by 3; q = 4 with W div 2, ORT = 1 and every
// allowed weight even.
bool weight_divisibility_implied();

// The candidate unreversed without its zero columns in gen_matrix
// (extra := d); W div < 2: minimum distance >= d; otherwise every weight
// present must be allowed ("BIG COUNT\n" is printed first when k > 12).
bool test_generated_distance();

// LCD restriction: true when the candidate without its zero columns meets
// its dual only in the zero word.
bool test_generated_with_dual_rank();

// Minimum distance >= dreq of the code on the columns c (1..n) with
// selected[c] != 0, in gen_matrix.
bool test_generated_selected_columns(const std::vector<uint8_t>& selected);

}  // namespace kodra
