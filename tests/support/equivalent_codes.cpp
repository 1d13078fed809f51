/*
 * Makes a random generator of an equivalent code by multiplying G by a random invertible matrix
 * and a random monomial one, using the shared field tables, which must already be set for q.
 */
#include "support/equivalent_codes.h"

#include <algorithm>
#include <numeric>

#include "core/field.h"

namespace kodra_test {

Rows random_invertible(int k, int q, std::mt19937& rng) {
  const std::size_t size = static_cast<std::size_t>(k);
  for (;;) {
    Rows A(size, std::vector<int>(size));
    for (auto& row : A)
      for (int& e : row) e = static_cast<int>(rng() % static_cast<unsigned>(q));
    // A singular draw is discarded whole and all entries are drawn afresh.
    if (gf_rank(A) == k) return A;
  }
}

Rows equivalent_copy(const Rows& G, int q, std::mt19937& rng) {
  const std::size_t k = G.size(), n = G[0].size();
  const Rows A = random_invertible(static_cast<int>(k), q, rng);
  std::vector<std::size_t> perm(n);
  std::iota(perm.begin(), perm.end(), 0);
  std::shuffle(perm.begin(), perm.end(), rng);
  Rows out(k, std::vector<int>(n, 0));
  for (std::size_t j = 0; j < n; ++j) {
    // Drawn from 1..q-1, as a factor 0 would erase the column; for q = 2 it is always 1.
    const int scale = 1 + static_cast<int>(rng() % static_cast<unsigned>(q - 1));
    for (std::size_t r = 0; r < k; ++r) {
      int sum = 0;
      for (std::size_t t = 0; t < k; ++t)
        sum = kodra::gf_add[sum][kodra::gf_mul[A[r][t]][G[t][perm[j]]]];
      out[r][j] = kodra::gf_mul[scale][sum];
    }
  }
  return out;
}

}  // namespace kodra_test
