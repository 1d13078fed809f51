#include "linalg/byte_basis.h"

#include <cstddef>

#include "core/field.h"
#include "core/report.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "rank";

// The new row of B, after checking that it lies within the row capacity and
// that the pivot list has room for it.
uint8_t* next_row(qmat& B) {
  if (B.k < 0 || B.k + 1 > B.mcap) KODRA_FAIL(kUnit, "B.k + 1 > B.mcap");
  if (B.piv.size() < static_cast<std::size_t>(B.mcap) + 1)
    B.piv.resize(static_cast<std::size_t>(B.mcap) + 1, 0);
  return B.a[B.k + 1];
}

// First column that takes part where row x is non-zero; 0 when none.
int first_pivot_column(const qmat& B, const uint8_t* x) {
  const uint8_t* left_out = B.a[0];
  for (int c = 1; c <= B.n; ++c)
    if (left_out[c] == 0 && x[c] != 0) return c;
  return 0;
}

// x := x + a * y on the columns that take part.
void addmul_taking_part(const qmat& B, uint8_t* x, const uint8_t* y, int a) {
  const uint8_t* left_out = B.a[0];
  const int* mul = gf_mul[a];
  for (int c = 1; c <= B.n; ++c)
    if (left_out[c] == 0) x[c] = static_cast<uint8_t>(gf_add[x[c]][mul[y[c]]]);
}

// x := a * x on the columns that take part. The other bytes are not entries
// of the basis and may hold anything, so they are never fed to the tables.
void scale_taking_part(const qmat& B, uint8_t* x, int a) {
  const uint8_t* left_out = B.a[0];
  const int* mul = gf_mul[a];
  for (int c = 1; c <= B.n; ++c)
    if (left_out[c] == 0) x[c] = static_cast<uint8_t>(mul[x[c]]);
}

// Makes column p the pivot of the new row x (scaled to 1 there).
void set_pivot(qmat& B, uint8_t* x, int p) {
  B.piv[static_cast<std::size_t>(B.k) + 1] = p;
  scale_taking_part(B, x, gf_inv[x[p]]);
}

}  // namespace

int qmat_add_vector(qmat& B, const uint8_t* vector) {
  uint8_t* x = next_row(B);
  qmat_put_next_row(B, vector);
  const int k = B.k;
  for (int i = 1; i <= k; ++i) {
    const int e = x[B.piv[static_cast<std::size_t>(i)]];
    if (e != 0) addmul_taking_part(B, x, B.a[i], gf_neg[e]);
  }
  const int p = first_pivot_column(B, x);
  if (p == 0) return k;  // the vector depends on the basis
  set_pivot(B, x, p);
  for (int j = 1; j <= k; ++j) {
    const int e = B.a[j][p];
    if (e != 0) addmul_taking_part(B, B.a[j], x, gf_neg[e]);
  }
  B.k = k + 1;
  return B.k;
}

int qmat_add_vector_b(qmat& B, const uint8_t* vector) {
  qmat_put_next_row(B, vector);
  if (B.k == 0) {
    qmat_take_pivot(B);  // k becomes 1 exactly when a pivot was found
    return B.k;
  }
  const int k = B.k;
  for (int i = 1; i <= k; ++i) {
    const int e = qmat_neg_entry_next_at_pivot(B, i);
    if (e != 0) qmat_addmul_into_next(B, i, e);
  }
  uint8_t* x = next_row(B);
  const int p = first_pivot_column(B, x);
  if (p == 0) return k;
  B.piv[static_cast<std::size_t>(k) + 1] = p;
  qmat_scale_next(B, qmat_pivot_inverse(B));
  for (int j = 1; j <= k; ++j) {
    const int e = qmat_neg_entry_at_next_pivot(B, j);
    if (e != 0) qmat_addmul_from_next(B, j, e);
  }
  B.k = k + 1;
  return B.k;
}

void qmat_put_next_row(qmat& B, const uint8_t* vector) {
  uint8_t* x = next_row(B);
  const uint8_t* left_out = B.a[0];
  for (int c = 1; c <= B.n; ++c)
    if (left_out[c] == 0) x[c] = vector[c];
}

int qmat_take_pivot(qmat& B) {
  uint8_t* x = next_row(B);
  const int p = first_pivot_column(B, x);
  if (p == 0) return B.n <= 0 ? 0 : B.n + 1;
  set_pivot(B, x, p);
  return ++B.k;
}

void qmat_addmul_into_next(qmat& B, int i, int a) {
  uint8_t* x = next_row(B);
  addmul_taking_part(B, x, B.a[i], a);
}

void qmat_addmul_from_next(qmat& B, int i, int a) {
  const uint8_t* x = next_row(B);
  addmul_taking_part(B, B.a[i], x, a);
}

int qmat_pivot_inverse(const qmat& B) {
  const std::size_t next = static_cast<std::size_t>(B.k) + 1;
  return gf_inv[B.a[B.k + 1][B.piv[next]]];
}

void qmat_scale_next(qmat& B, int a) {
  uint8_t* x = next_row(B);
  scale_taking_part(B, x, a);
}

int qmat_neg_entry_next_at_pivot(const qmat& B, int i) {
  return gf_neg[B.a[B.k + 1][B.piv[static_cast<std::size_t>(i)]]];
}

int qmat_neg_entry_at_next_pivot(const qmat& B, int i) {
  return gf_neg[B.a[i][B.piv[static_cast<std::size_t>(B.k) + 1]]];
}

void stub_empty_b() {}

}  // namespace kodra
