/*
 * Decides whether a code meets its dual only in zero: the rows of both, stacked, have rank n minus
 * the dimension of that intersection.
 */
#include "linalg/rank.h"

namespace kodra {

bool qmat_hull_trivial(const qmat& G, qmat& dual) {
  const int32_t k = G.m;
  const int32_t n = G.n;
  qmat_dual(dual, G);
  qmat both;
  qmat_init(both, k + dual.m, n, G.q);
  for (int32_t i = 1; i <= k; ++i)
    for (int32_t c = 1; c <= n; ++c) both.a[i][c] = G.a[i][c];
  for (int32_t i = 1; i <= dual.m; ++i)
    for (int32_t c = 1; c <= n; ++c) both.a[k + i][c] = dual.a[i][c];
  qmat reduced;
  return qmat_rank(reduced, both) == n;
}

}  // namespace kodra
