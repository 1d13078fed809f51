// Spectrum checks for the distance tests: random generators with awkward
// columns, counts per scalar class by brute force, a test-local dual, the
// MacWilliams transform, and the words of the saved-codeword stores. The
// codes with known spectra are those of code_families.h and gf_linear.h.
//
// Matrices are rows of field elements 0..q-1 (row r, column c at G[r][c], both
// from 0), elements numbered as in the system's field tables (GF(4): 2 = w,
// 3 = w + 1 = w^2). Routines that compute in the field set the field first.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "core/records.h"
#include "support/code_families.h"

namespace kodra_test {

// The fields 2, 3, 4, 5, 7, 8, 9, 11, 13, 16, 25, 27, 32, 49, 64 in this
// order: every form of addition the enumeration distinguishes (bit-sliced
// GF(2), GF(3), GF(4), prime fields, characteristic 2, and the odd
// extensions GF(9), GF(25), GF(27), GF(49)).
const std::vector<int>& sample_fields();

// The qmat of G (m = k = rows, n = columns, over q), entries 1..m x 1..n.
kodra::qmat code_from_rows(const Rows& G, int q);

// Every entry uniform in 0..q-1.
Rows uniform_rows(int m, int n, int q, std::mt19937& rng);

// Random generators with the awkward cases: a length from `lengths`, now
// and then a zero column, column 2 a multiple of column 1, and the last row
// a copy of the first (dependent rows).
Rows awkward_random_rows(int q, const std::vector<int>& lengths, std::mt19937& rng);

// True counts A_0..A_n (A_0 = 1) from counts per scalar class.
std::vector<uint64_t> true_counts(std::vector<uint64_t> per_class, int q);

// Row r of the saved-codeword store (codeword_store while word_packing is
// set, else dmatq) as field elements, coordinates 0..n-1, and its weight
// from the row header.
std::vector<int> stored_word(int64_t r, int n, int q);
uint64_t stored_weight(int64_t r);

// Per weight 0..n: the number of non-zero messages u with wt(uG) = w,
// divided by q - 1 (one per scalar class; weight 0 counts the messages that a
// dependent generator sends to zero), from brute_spectrum.
std::vector<uint64_t> brute_class_spectrum(const Rows& G, int q);

// Rank of G over GF(q) (gf_rank after set_field(q)), and a generator of the
// dual code (n - rank rows) from the reduced row echelon form.
int rank_of(const Rows& G, int q);
Rows dual_rows(const Rows& G, int q);

// True weight distribution B of the dual of a code of length n and size
// |C| = q^k from the code's true distribution A (A[0] = 1), by the
// MacWilliams identities |C| B_j = sum_i A_i K_j(i).
std::vector<uint64_t> macwilliams_dual(const std::vector<uint64_t>& A, int n, int q, int k);

}  // namespace kodra_test
