#include "linalg/divisible.h"

#include <cstdint>

#include "core/field.h"

namespace kodra {

int doubly_even = 0;

namespace {

int row_weight(const qmat& c, int i) {
  const uint8_t* row = c.a[i];
  int w = 0;
  for (int j = 1; j <= c.n; ++j) w += row[j] != 0;
  return w;
}

// Weight of the sum of two binary rows: the columns where they differ.
int binary_sum_weight(const qmat& c, int i, int j) {
  const uint8_t* u = c.a[i];
  const uint8_t* v = c.a[j];
  int w = 0;
  for (int col = 1; col <= c.n; ++col) w += u[col] != v[col];
  return w;
}

// Sum over the columns of u[col] * v[col].
int dot(const qmat& c, int i, int j) {
  const uint8_t* u = c.a[i];
  const uint8_t* v = c.a[j];
  int s = 0;
  for (int col = 1; col <= c.n; ++col) s = gf_add[s][gf_mul[u[col]][v[col]]];
  return s;
}

// Sum over the columns of u[col] * conj(v[col]), conj(x) = x * x in GF(4).
int hermitian(const qmat& c, int i, int j) {
  const uint8_t* u = c.a[i];
  const uint8_t* v = c.a[j];
  int s = 0;
  for (int col = 1; col <= c.n; ++col) {
    const int x = v[col];
    s = gf_add[s][gf_mul[gf_mul[x][x]][u[col]]];
  }
  return s;
}

// Every pair of rows i < j (i = 1..k, j = i+1..k) with product(row i, row j)
// zero.
template <class Product>
bool pairs_orthogonal(const qmat& c, Product product) {
  for (int i = 1; i <= c.k; ++i)
    for (int j = i + 1; j <= c.k; ++j)
      if (product(c, i, j) != 0) return false;
  return true;
}

// Every sum of two rows has weight divisible by 4.
bool binary_pair_sums_doubly_even(const qmat& c) {
  for (int i = 1; i <= c.k; ++i)
    for (int j = i + 1; j <= c.k; ++j)
      if (binary_sum_weight(c, i, j) % 4 != 0) return false;
  return true;
}

}  // namespace

int is_divisible_code(const qmat& c) {
  switch (c.q) {
    case 2:
      doubly_even = 1;
      for (int i = 1; i <= c.k; ++i) {
        const int w = row_weight(c, i);
        if (w % 2 != 0) return 0;
        if (w % 4 != 0) doubly_even = 0;
      }
      if (doubly_even == 1 && !binary_pair_sums_doubly_even(c)) doubly_even = 0;
      return 1;
    case 3:
      for (int i = 1; i <= c.k; ++i)
        if (row_weight(c, i) % 3 != 0) return 0;
      return pairs_orthogonal(c, dot) ? 1 : 0;
    case 4:
      for (int i = 1; i <= c.k; ++i)
        if (row_weight(c, i) % 2 != 0) return 0;
      return pairs_orthogonal(c, hermitian) ? 1 : 0;
    default:
      return 1;
  }
}

int code_type(const qmat& c) {
  switch (c.q) {
    case 2:
      for (int i = 1; i <= c.k; ++i)
        if (row_weight(c, i) % 2 != 0) return 1;
      for (int i = 1; i <= c.k; ++i)
        if (row_weight(c, i) % 4 != 0) return 2;
      return binary_pair_sums_doubly_even(c) ? 4 : 2;
    case 3:
      for (int i = 1; i <= c.k; ++i)
        if (dot(c, i, i) != 0) return 1;
      return pairs_orthogonal(c, dot) ? 3 : 1;
    case 4:
      for (int i = 1; i <= c.k; ++i)
        if (hermitian(c, i, i) != 0) return 0;
      return pairs_orthogonal(c, hermitian) ? 2 : 0;
    default:
      return 1;
  }
}

}  // namespace kodra
