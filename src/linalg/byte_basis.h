// Echelon basis on byte rows, grown one vector at a time (the generating-set
// routines use it when rows are not bit-sliced).
//
// The basis is a qmat B over the current field:
//  - row 0: one flag per column, 0 = the column takes part, non-zero = it is
//    left out; the basis works on the projection of the vectors to the
//    columns that take part, and only those columns of its rows are valid;
//  - rows 1..B.k: the basis vectors; row i is 1 at its pivot column
//    B.piv[i] and, on the columns that take part, 0 at the pivot column of
//    every other row;
//  - row B.k + 1: the new row, into which the next vector is put; the caller
//    keeps it within the row capacity (a broken invariant ends the run).
// B.piv grows with the basis; the caller shapes B and sets B.k = 0 to start.
#pragma once

#include <cstdint>

#include "core/records.h"

namespace kodra {

// Adds the vector (a byte row, columns 1..B.n) and returns the new k; a
// vector that depends on the basis leaves k unchanged (the new row keeps the
// reduced vector).
int qmat_add_vector(qmat& B, const uint8_t* vector);
// The same result, composed of the row operations below.
int qmat_add_vector_b(qmat& B, const uint8_t* vector);

// Row operations on the new row (row B.k + 1).
// New row := vector on the columns that take part; other columns keep what
// they held.
void qmat_put_next_row(qmat& B, const uint8_t* vector);
// First column p that takes part with the new row non-zero there: p becomes
// its pivot, the new row is scaled to 1 at p, k := k + 1, returns k. No such
// column: k unchanged, returns B.n + 1 (0 when B.n <= 0).
int qmat_take_pivot(qmat& B);
// New row := new row + a * row i, on the columns that take part.
void qmat_addmul_into_next(qmat& B, int i, int a);
// Row i := row i + a * new row, on the columns that take part.
void qmat_addmul_from_next(qmat& B, int i, int a);
// gf_inv of the new row's entry at its own pivot column.
int qmat_pivot_inverse(const qmat& B);
// New row := a * new row, on the columns that take part.
void qmat_scale_next(qmat& B, int a);
// gf_neg of the new row's entry at the pivot column of row i.
int qmat_neg_entry_next_at_pivot(const qmat& B, int i);
// gf_neg of row i's entry at the pivot column of the new row.
int qmat_neg_entry_at_next_pivot(const qmat& B, int i);
// Does nothing.
void stub_empty_b();

}  // namespace kodra
