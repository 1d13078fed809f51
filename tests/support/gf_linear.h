// Small linear algebra over the current field for tests, written apart from
// the system's eliminations: a column-by-column rank, products, and codes
// with known parameters. Matrices are rows of element numbers, both indices
// from 0; the field tables must be set to q first (set_field).
#pragma once

#include <cstdint>
#include <vector>

#include "core/records.h"

namespace kodra_test {

using Rows = std::vector<std::vector<int>>;

// Rank over the current field.
int gf_rank(Rows rows);
// A * B^T over the current field (A and B with the same column count).
Rows gf_product_transpose(const Rows& A, const Rows& B);
bool all_zero(const Rows& A);
// The rows of A followed by those of B.
Rows stacked(const Rows& A, const Rows& B);
// Column j of the result is column perm[j] of A.
Rows columns_permuted(const Rows& A, const std::vector<int>& perm);

// Generator matrices of codes with known parameters.
Rows hamming7_generator();   // [7,4,3] over GF(2)
Rows golay24_generator();    // extended Golay [24,12,8] over GF(2)
Rows hexacode_generator();   // [6,3,4] over GF(4)
Rows ternary_golay12_generator();  // extended ternary Golay [12,6,6] over GF(3)

// A random m x n matrix over GF(q) from std::mt19937(seed): `independent`
// random rows, the remaining rows random combinations of earlier rows, and
// every column listed in zero_cols (0-based) zero in all rows.
Rows random_rows(int m, int n, int q, int independent, const std::vector<int>& zero_cols,
                 uint32_t seed);

// c := the rows (qmat_init to rows x n over q, k = m).
void load_rows(kodra::qmat& c, const Rows& rows, int q);
// Rows 1..m, columns 1..n of c.
Rows rows_of(const kodra::qmat& c, int m, int n);

}  // namespace kodra_test
