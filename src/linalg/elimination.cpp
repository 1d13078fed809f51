#include <cstring>
#include <vector>

#include "core/field.h"
#include "linalg/rank.h"
#include "linalg/row_ops.h"

namespace kodra {

qmat rref_work;

int qmat_rref(qmat& work, const qmat& src, qmat& out, int mode) {
  // Reducing a matrix in place would overwrite source rows that are still to
  // be copied back as dependent rows; eliminate a copy instead.
  if (&work == &src) {
    qmat copy;
    qmat_copy_as_full(copy, src);
    return qmat_rref(work, copy, out, mode);
  }
  const int n = src.n;
  std::vector<int32_t> piv = irow_alloc(src.m);
  std::vector<int32_t> dependent;  // source rows without a pivot, in source order
  int c = 1;  // the work row that receives the next source row
  for (int j = 1; j <= src.m; ++j) {
    uint8_t* x = work.a[c];
    std::memcpy(x + 1, src.a[j] + 1, static_cast<std::size_t>(n));
    reduce_by_pivot_rows(work, x, piv.data(), c - 1, n);
    const int p = first_nonzero(x, n);
    if (p == 0) {
      dependent.push_back(j);  // row c is taken by the next source row
      continue;
    }
    piv[c] = p;
    pivot_and_clear(work, x, p, c - 1, n);
    ++c;
  }
  const int r = c - 1;
  work.k = r;
  work.q = src.q;
  for (std::size_t d = 0; d < dependent.size(); ++d)
    std::memcpy(work.a[r + 1 + static_cast<int>(d)] + 1, src.a[dependent[d]] + 1,
                static_cast<std::size_t>(n));
  if (mode == 1) qmat_systematic_from_rref(piv, work, out);
  if (mode == 3) qmat_dual_from_rref(piv, work, out);
  return r;
}

int qmat_rank(qmat& dst, const qmat& src) {
  qmat_init(dst, src.m, src.n, src.q);
  return qmat_rref(dst, src, dst, 0);
}

int qmat_systematic(qmat& out, const qmat& src) {
  qmat_init(rref_work, src.m, src.n, src.q);
  qmat_init(out, src.m, src.n, src.q);
  return qmat_rref(rref_work, src, out, 1);
}

int qmat_dual(qmat& out, const qmat& src) {
  // out is shaped by the builder once the rank is known: n - r rows, which is
  // more than n - m when rows are dependent and never negative.
  qmat_init(rref_work, src.m, src.n, src.q);
  return qmat_rref(rref_work, src, out, 3);
}

namespace {

// is_pivot[c] != 0 for the pivot columns 1..n of a reduced form.
std::vector<uint8_t> pivot_marks(const std::vector<int32_t>& piv, int r, int n) {
  std::vector<uint8_t> is_pivot(static_cast<std::size_t>(n) + 1, 0);
  for (int t = 1; t <= r; ++t) is_pivot[static_cast<std::size_t>(piv[t])] = 1;
  return is_pivot;
}

}  // namespace

void qmat_systematic_from_rref(const std::vector<int32_t>& piv, const qmat& reduced, qmat& out) {
  const int r = reduced.k;
  const int n = reduced.n;
  out.k = r;
  if (r == 0) return;
  const std::vector<uint8_t> is_pivot = pivot_marks(piv, r, n);
  int col = 0;
  auto copy_column = [&](int from) {
    ++col;
    for (int i = 1; i <= r; ++i) out.a[i][col] = reduced.a[i][from];
  };
  for (int t = 1; t <= r; ++t) copy_column(piv[t]);
  for (int c = 1; c <= n; ++c)
    if (is_pivot[static_cast<std::size_t>(c)] == 0) copy_column(c);
}

void qmat_dual_from_rref(const std::vector<int32_t>& piv, const qmat& reduced, qmat& out) {
  const int r = reduced.k;
  const int n = reduced.n;
  qmat_init(out, n - r, n, reduced.q);
  out.k = n - r;
  const std::vector<uint8_t> is_pivot = pivot_marks(piv, r, n);
  int s = 0;
  for (int l = 1; l <= n; ++l) {
    if (is_pivot[static_cast<std::size_t>(l)] != 0) continue;
    uint8_t* y = out.a[++s];
    std::memset(y + 1, 0, static_cast<std::size_t>(n));
    y[l] = 1;
    for (int t = 1; t <= r; ++t) y[piv[t]] = static_cast<uint8_t>(gf_neg[reduced.a[t][l]]);
  }
}

}  // namespace kodra
