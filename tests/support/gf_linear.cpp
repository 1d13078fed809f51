/*
 * Gives tests matrices with known or controlled rank and the field operations to examine them. The
 * arithmetic goes through the global kodra::gf_* tables, so the field must be set before gf_rank,
 * gf_product_transpose or random_rows is called; the fixed generators are plain constants and need
 * no field. load_rows and rows_of convert between 0-based Rows and the 1-based qmat.
 */
#include "support/gf_linear.h"

#include <random>
#include <utility>

#include "core/field.h"

namespace kodra_test {

// Gauss-Jordan elimination on a private copy, so the caller's matrix is unchanged. Rows above
// index rank already hold pivots, and a column without a pivot leaves rank as it is.
int gf_rank(Rows rows) {
  if (rows.empty()) return 0;
  const std::size_t n = rows[0].size();
  std::size_t rank = 0;
  for (std::size_t col = 0; col < n && rank < rows.size(); ++col) {
    std::size_t pivot = rank;
    while (pivot < rows.size() && rows[pivot][col] == 0) ++pivot;
    if (pivot == rows.size()) continue;
    std::swap(rows[rank], rows[pivot]);
    const int inv = kodra::gf_inv[rows[rank][col]];
    for (int& x : rows[rank]) x = kodra::gf_mul[inv][x];
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i == rank || rows[i][col] == 0) continue;
      // The pivot is 1 by now, so adding f times its row clears the entry: over GF(3) an entry 2
      // has f = 1, and 2 + 1 = 0.
      const int f = kodra::gf_neg[rows[i][col]];
      for (std::size_t j = 0; j < n; ++j)
        rows[i][j] = kodra::gf_add[rows[i][j]][kodra::gf_mul[f][rows[rank][j]]];
    }
    ++rank;
  }
  return static_cast<int>(rank);
}

// The transpose is plain, with no conjugation, so over GF(4) this is not the Hermitian product.
Rows gf_product_transpose(const Rows& A, const Rows& B) {
  Rows P(A.size(), std::vector<int>(B.size(), 0));
  for (std::size_t i = 0; i < A.size(); ++i)
    for (std::size_t j = 0; j < B.size(); ++j) {
      int s = 0;
      for (std::size_t c = 0; c < A[i].size(); ++c) s = kodra::gf_add[s][kodra::gf_mul[A[i][c]][B[j][c]]];
      P[i][j] = s;
    }
  return P;
}

bool all_zero(const Rows& A) {
  for (const auto& row : A)
    for (int x : row)
      if (x != 0) return false;
  return true;
}

Rows stacked(const Rows& A, const Rows& B) {
  Rows S = A;
  S.insert(S.end(), B.begin(), B.end());
  return S;
}

// The result has perm.size() columns, so perm may also select or repeat columns.
Rows columns_permuted(const Rows& A, const std::vector<int>& perm) {
  Rows P;
  for (const auto& row : A) {
    std::vector<int> r;
    for (int j : perm) r.push_back(row[static_cast<std::size_t>(j)]);
    P.push_back(r);
  }
  return P;
}

Rows hamming7_generator() {
  return {{1, 0, 0, 0, 1, 1, 0}, {0, 1, 0, 0, 1, 0, 1}, {0, 0, 1, 0, 0, 1, 1}, {0, 0, 0, 1, 1, 1, 1}};
}

Rows golay24_generator() {
  // Shifts of g(x) = 1 + x^2 + x^4 + x^5 + x^6 + x^10 + x^11 (the cyclic
  // [23,12,7] code) and an overall parity bit.
  const int g[12] = {1, 0, 1, 0, 1, 1, 1, 0, 0, 0, 1, 1};
  Rows G;
  for (int s = 0; s < 12; ++s) {
    std::vector<int> row(24, 0);
    int weight = 0;
    for (int i = 0; i < 12; ++i) {
      row[static_cast<std::size_t>(i + s)] = g[i];
      weight += g[i];
    }
    // g has seven ones, so this bit is 1 and each row has weight 8. The largest shift ends at
    // column 22, which leaves column 23 free for the parity.
    row[23] = weight % 2;
    G.push_back(row);
  }
  return G;
}

Rows hexacode_generator() {
  const int w = 2;  // the generator x of GF(4)
  return {{1, 0, 0, 1, w, w}, {0, 1, 0, w, 1, w}, {0, 0, 1, w, w, 1}};
}

Rows ternary_golay12_generator() {
  // [I | A] with A the 6 x 6 matrix of the extended ternary Golay code.
  const int A[6][6] = {{0, 1, 1, 1, 1, 1}, {1, 0, 1, 2, 2, 1}, {1, 1, 0, 1, 2, 2},
                       {1, 2, 1, 0, 1, 2}, {1, 2, 2, 1, 0, 1}, {1, 1, 2, 2, 1, 0}};
  Rows G;
  for (int i = 0; i < 6; ++i) {
    std::vector<int> row(12, 0);
    row[static_cast<std::size_t>(i)] = 1;
    for (int j = 0; j < 6; ++j) row[static_cast<std::size_t>(6 + j)] = A[i][j];
    G.push_back(row);
  }
  return G;
}

Rows random_rows(int m, int n, int q, int independent, const std::vector<int>& zero_cols,
                 uint32_t seed) {
  std::mt19937 rng(seed);
  // Reducing the raw generator output, instead of using a standard distribution, keeps the matrix
  // for a given seed the same across standard libraries.
  auto element = [&] { return static_cast<int>(rng() % static_cast<uint32_t>(q)); };
  Rows R;
  for (int i = 0; i < m; ++i) {
    std::vector<int> row(static_cast<std::size_t>(n), 0);
    // Row 0 has no earlier rows to combine, so it is random even when independent is 0. Random
    // rows may happen to be dependent, so `independent` bounds the rank from above (for values of
    // 1 or more) and does not guarantee it.
    if (i < independent || i == 0) {
      for (int& x : row) x = element();
    } else {
      for (const auto& earlier : R) {
        const int f = element();
        for (std::size_t j = 0; j < row.size(); ++j)
          row[j] = kodra::gf_add[row[j]][kodra::gf_mul[f][earlier[j]]];
      }
    }
    // Zeroing before the row is stored means later combinations are built from rows that are
    // already zero in these columns, so they remain true combinations.
    for (int z : zero_cols) row[static_cast<std::size_t>(z)] = 0;
    R.push_back(row);
  }
  // Mix the dependent rows in among the others.
  for (std::size_t i = R.size(); i > 1; --i) std::swap(R[i - 1], R[rng() % i]);
  return R;
}

void load_rows(kodra::qmat& c, const Rows& rows, int q) {
  const int m = static_cast<int>(rows.size());
  const int n = m == 0 ? 0 : static_cast<int>(rows[0].size());
  kodra::qmat_init(c, m, n, q);
  // k is the row count, whatever the rank of the rows.
  c.k = m;
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j)
      c.a[i + 1][j + 1] = static_cast<uint8_t>(rows[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
}

Rows rows_of(const kodra::qmat& c, int m, int n) {
  Rows R;
  for (int i = 1; i <= m; ++i) {
    std::vector<int> row;
    for (int j = 1; j <= n; ++j) row.push_back(c.a[i][j]);
    R.push_back(row);
  }
  return R;
}

}  // namespace kodra_test
