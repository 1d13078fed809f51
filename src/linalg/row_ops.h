// Row arithmetic on byte rows over the current field, shared by the
// eliminations of this subsystem. Rows are entries 1..n; every entry must be
// an element of the current field.
#pragma once

#include <cstdint>

#include "core/field.h"

namespace kodra {

// x := x + a * y on columns 1..n.
inline void row_addmul(uint8_t* x, const uint8_t* y, int a, int n) {
  const int* mul = gf_mul[a];
  for (int c = 1; c <= n; ++c) x[c] = static_cast<uint8_t>(gf_add[x[c]][mul[y[c]]]);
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

}  // namespace kodra
