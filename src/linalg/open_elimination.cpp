// Gauss-Jordan elimination restricted to the open columns of infsettv: the
// step that makes each information set.
#include <cstring>
#include <vector>

#include "core/field.h"
#include "core/infset.h"
#include "core/report.h"
#include "linalg/infsets.h"
#include "linalg/row_ops.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "rank";

// Lowest open column p with x[p] != 0; 0 when none.
int first_open_nonzero(const uint8_t* x, int n) {
  const int32_t* vecrank = infsettv.vecrank.data();
  for (int p = 1; p <= n; ++p)
    if (vecrank[p] == 0 && x[p] != 0) return p;
  return 0;
}

void copy_row(uint8_t* to, const uint8_t* from, int n) {
  std::memcpy(to + 1, from + 1, static_cast<std::size_t>(n));
}

// Sorts set s by selection so that a[s] increases, exchanging the target rows
// along (through row 0): afterwards row t carries the identity column of
// a[s][t].
void sort_set(qmat& target, int s, int r, int n) {
  int32_t* set = infsettv.a[s];
  for (int t = 1; t < r; ++t) {
    int least = t;
    for (int u = t + 1; u <= r; ++u)
      if (set[u] < set[least]) least = u;
    if (least == t) continue;
    copy_row(target.a[0], target.a[t], n);
    copy_row(target.a[t], target.a[least], n);
    copy_row(target.a[least], target.a[0], n);
    std::swap(set[t], set[least]);
  }
}

// The elimination; the pivot columns become set s. `bk` >= 1 asks for the
// range checks of a recomputed set bk.
int open_elimination(qmat& target, const qmat& src, int s, int bk) {
  const int n = src.n;
  const int rows = src.k;
  // The record must have room for the marks and for set s.
  if (infsettv.mem != 1 || n > infsettv.ncap || s > infsettv.setscap)
    KODRA_FAIL(kUnit, "(infsettv.mem!=1)||(src.n>infsettv.ncap)||(s>infsettv.setscap)");
  std::vector<int32_t> sysPos = irow_alloc(rows > src.m ? rows : src.m);
  std::vector<int32_t> sysPosh = sysPos;
  int c = 1;  // the target row that receives the next source row
  int z = 0;  // source rows without a pivot so far
  for (int i = 1; i <= rows; ++i) {
    uint8_t* x = target.a[c];
    copy_row(x, src.a[i], n);
    reduce_by_pivot_rows(target, x, sysPos.data(), c - 1, n);
    const int p = first_open_nonzero(x, n);
    if (p == 0) {
      ++z;
      const int bottom = rows - z + 1;  // >= c, below every later pivot row
      if (bottom != c) copy_row(target.a[bottom], x, n);
      continue;
    }
    sysPos[c] = sysPosh[c] = p;
    infsettv.vecrank[p] = infsettv.stamp + c;
    pivot_and_clear(target, x, p, c - 1, n);
    ++c;
  }
  const int r = c - 1;
  if (r == 0) {
    target.k = 0;
    return 0;
  }
  if (r > infsettv.kcap) KODRA_FAIL(kUnit, "r>infsettv.kcap");
  for (int t = 1; t <= r; ++t) {
    if (bk >= 1 && ((bk > infsettv.b) || (sysPosh[t] > mata(1).n) || (sysPosh[t] <= 0) ||
                    (t > mata(1).k)))
      KODRA_FAIL(kUnit,
                 "(N > infsettv.b) || (sysPosh[i] > mata[1].n) || (sysPosh[i] <= 0) || (i > mata[1].k)");
    infsettv.a[s][t] = sysPosh[t];
  }
  target.k = r;
  sort_set(target, s, r, n);
  return r;
}

}  // namespace

int systematic_form_next(qmat& target, const qmat& src) {
  return open_elimination(target, src, infsettv.b + 1, 0);
}

int systematic_form_at(qmat& target, const qmat& src, int bk) {
  if (bk < 1) KODRA_FAIL(kUnit, "(N > infsettv.b) || (sysPosh[i] > mata[1].n) || (sysPosh[i] <= 0) || (i > mata[1].k)");
  return open_elimination(target, src, bk, bk);
}

}  // namespace kodra
