// Divisibility of all codeword weights, decided from the rows of a generator
// matrix and their pairs alone (no codeword is enumerated).
//
// Over GF(2) every codeword is even exactly when every row is, and every
// codeword weight is divisible by 4 exactly when the rows and the sums of
// pairs of rows are. Over GF(3) and GF(4) every weight is divisible by 3,
// respectively 2, exactly when the rows are self-orthogonal (over GF(4) in
// the Hermitian sense, conj(x) = x * x, which exchanges 2 and 3).
//
// Both tests read rows 1..k (the record's `k`), columns 1..n, through the
// tables of the current field, which must be those of the matrix's q (the
// reader switches them when it reads a block).
#pragma once

#include "core/records.h"

namespace kodra {

// Written by is_divisible_code for q = 2: after a result of 1 it is 1 exactly
// when every codeword weight is divisible by 4. Read and set by the hidden
// runs and the generation program as well.
extern int doubly_even;

// q = 2: 1 when every row has even weight (so every codeword has); sets
// doubly_even to 1 first and clears it at the first row (before any odd one)
// or pair sum whose weight is not divisible by 4. q = 3: 1 when the rows
// have weights divisible by 3 and are pairwise orthogonal. q = 4: 1 when the
// rows have even weights and are pairwise Hermitian orthogonal. Any other
// q: 1.
int is_divisible_code(const qmat& c);

// The divisor of all codeword weights: q = 2: 4, 2 or 1; q = 3: 3 or 1;
// q = 4: 2, or 0 when the rows are not Hermitian self-orthogonal; q > 4: 1.
// A matrix without rows gives 4, 3 and 2 for q = 2, 3 and 4.
int code_type(const qmat& c);

}  // namespace kodra
