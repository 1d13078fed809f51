// Row arithmetic on byte rows over the current field, shared by the
// eliminations of this subsystem. Rows are entries 1..n; every entry must be
// an element of the current field.
#pragma once

#include <cstdint>

#include "core/field.h"
#include "core/records.h"

namespace kodra {

// x := x + a * y on columns 1..n. In characteristic 2 (1 + 1 = 0) the sum
// of element numbers is their XOR, which saves a table lookup per entry.
inline void row_addmul(uint8_t* x, const uint8_t* y, int a, int n) {
  const int* mul = gf_mul[a];
  if (gf_add[1][1] != 0) {
    for (int c = 1; c <= n; ++c) x[c] = static_cast<uint8_t>(gf_add[x[c]][mul[y[c]]]);
  } else if (a == 1) {
    for (int c = 1; c <= n; ++c) x[c] ^= y[c];
  } else {
    for (int c = 1; c <= n; ++c) x[c] ^= static_cast<uint8_t>(mul[y[c]]);
  }
}

// x := a * x on columns 1..n.
inline void row_scale(uint8_t* x, int a, int n) {
  const int* mul = gf_mul[a];
  for (int c = 1; c <= n; ++c) x[c] = static_cast<uint8_t>(mul[x[c]]);
}

// First column in 1..n where x is non-zero, 0 when there is none.
inline int first_nonzero(const uint8_t* x, int n) {
  for (int c = 1; c <= n; ++c)
    if (x[c] != 0) return c;
  return 0;
}

// Gauss-Jordan steps on the rows 1..count of `work` whose pivot columns are
// piv[1..count]. Row x is reduced by them (made 0 at their pivots).
inline void reduce_by_pivot_rows(const qmat& work, uint8_t* x, const int32_t* piv, int count,
                                 int n) {
  for (int i = 1; i <= count; ++i) {
    const int e = x[piv[i]];
    if (e != 0) row_addmul(x, work.a[i], gf_neg[e], n);
  }
}

// Row x, non-zero at p, is scaled to 1 there and column p is cleared in the
// pivot rows 1..count.
inline void pivot_and_clear(const qmat& work, uint8_t* x, int p, int count, int n) {
  row_scale(x, gf_inv[x[p]], n);
  for (int i = 1; i <= count; ++i) {
    const int e = work.a[i][p];
    if (e != 0) row_addmul(work.a[i], x, gf_neg[e], n);
  }
}

}  // namespace kodra
