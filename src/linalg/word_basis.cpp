/*
 * Grows a reduced echelon basis by one bit-sliced vector at a time over GF(2), GF(3) or GF(4). A
 * vector is copied to row B.k + 1, cleared at the pivots of the basis rows, given a pivot of its
 * own, and then used to clear that column in the older rows; B.k is raised only at the end. GF(3)
 * and GF(4) share templates that take their arithmetic from gf3 or gf4, while GF(2) works on plane
 * a alone by XOR. The exported single-step functions run the same steps on row B.k + 1 but leave
 * B.k to the caller.
 */
#include "linalg/word_basis.h"

#include <bit>

#include "core/bits.h"
#include "core/infset.h"
#include "core/report.h"
#include "linalg/word_vectors.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "rank";

// The two-plane fields: entry reader, non-zero bits of a word pair, scalar
// multiple, sum, and the inverse and negative of an element (the field
// tables of GF(3) and GF(4), fixed by the element numbering).
struct gf3 {
  static int entry(const uint64_t* a, const uint64_t* b, int c) { return wvec_entry_ternary(a, b, c); }
  // In GF(3) zero is (1, 1), so a & b marks the zeros; a bit pair (0, 0) counts as non-zero here,
  // which is why a pivot search must cut off bits past the last column.
  static uint64_t nonzero(uint64_t a, uint64_t b) { return ~(a & b); }
  static void scale(uint64_t* pa, uint64_t* pb, const uint64_t* ra, const uint64_t* rb, int e, int w) {
    wvec_scale_ternary(pa, pb, ra, rb, e, w);
  }
  static void add(uint64_t* xa, uint64_t* xb, const uint64_t* ya, const uint64_t* yb, int w) {
    wvec_add_ternary(xa, xb, ya, yb, w);
  }
  static int inv(int e) { return e; }             // 1 -> 1, 2 -> 2
  static int neg(int e) { return (3 - e) % 3; }   // 1 <-> 2
};

struct gf4 {
  static int entry(const uint64_t* a, const uint64_t* b, int c) { return wvec_entry_quaternary(a, b, c); }
  static uint64_t nonzero(uint64_t a, uint64_t b) { return a | b; }
  static void scale(uint64_t* pa, uint64_t* pb, const uint64_t* ra, const uint64_t* rb, int e, int w) {
    wvec_scale_quaternary(pa, pb, ra, rb, e, w);
  }
  static void add(uint64_t* xa, uint64_t* xb, const uint64_t* ya, const uint64_t* yb, int w) {
    wvec_add_quaternary(xa, xb, ya, yb, w);
  }
  // 2 and 3 trade places, as x(x + 1) = x * x + x = 1; 0 and 1 stay as they are.
  static int inv(int e) { return e < 2 ? e : 5 - e; }  // x and x + 1 are inverse
  static int neg(int e) { return e; }                  // characteristic 2
};

// Index of the new row, after checking that it lies within the capacity.
int next_index(const wmat& B) {
  if (B.k < 0 || B.k + 1 > B.mcap) KODRA_FAIL(kUnit, "B.k + 1 > B.mcap");
  return B.k + 1;
}

int pivot_of(const wmat& B, int i) { return static_cast<int>(B.a[i][0]); }

// First column c in increasing order with mask byte 0 (row 0 of mata(1),
// columns 1..mata(1).n) where nonzero(a, b) has its bit set. Words are
// scanned whole; bits past the last column are never read.
template <class NonZero>
int first_masked_column(const wmat& B, const uint64_t* a, const uint64_t* b, NonZero nonzero) {
  const qmat& m1 = mata(1);
  const uint8_t* mask = m1.a[0];
  // The smaller of the two bounds keeps the scan inside both the mask bytes and the words of a
  // row.
  const int n = m1.n < 64 * B.n ? m1.n : 64 * B.n;
  for (int j = 1, base = 0; base < n; ++j, base += 64) {
    uint64_t bits = nonzero(a[j], b[j]);
    // With n = 70 the second word has 6 columns left and keeps its low 6 bits. A full word skips
    // this, since a shift by 64 is undefined.
    if (n - base < 64) bits &= (1ull << (n - base)) - 1;
    while (bits != 0) {
      const int c = base + std::countr_zero(bits) + 1;
      if (mask[c] == 0) return c;
      bits &= bits - 1;
    }
  }
  return 0;
}

template <class F>
void put_next(wmat& B, const uint64_t* a, const uint64_t* b) {
  const int x = next_index(B);
  F::scale(B.a[x], B.b[x], a, b, 1, B.n);
  B.b[x][0] = 0;
}

template <class F>
void scale_next(wmat& B, int e) {
  const int x = next_index(B);
  // The product goes through row 0 and is copied back by scaling with 1. Only words 1..B.n move,
  // so the pivot that take_pivot has just stored in word 0 of plane a survives.
  F::scale(B.a[0], B.b[0], B.a[x], B.b[x], e, B.n);
  F::scale(B.a[x], B.b[x], B.a[0], B.b[0], 1, B.n);
  B.b[x][0] = 0;
}

template <class F>
int take_pivot(wmat& B) {
  const int x = next_index(B);
  const int c = first_masked_column(B, B.a[x], B.b[x], F::nonzero);
  if (c == 0) return 0;
  B.a[x][0] = static_cast<uint64_t>(c);
  scale_next<F>(B, F::inv(F::entry(B.a[x], B.b[x], c)));
  return c;
}

// Row `to` := row `to` + e * row `from`, through row 0.
template <class F>
void addmul(wmat& B, int to, int from, int e) {
  F::scale(B.a[0], B.b[0], B.a[from], B.b[from], e, B.n);
  F::add(B.a[to], B.b[to], B.a[0], B.b[0], B.n);
}

template <class F>
int add_vector(wmat& B, const uint64_t* a, const uint64_t* b) {
  put_next<F>(B, a, b);
  const int k = B.k;
  const int x = k + 1;
  // Each basis row is 0 at the other pivots, so clearing one pivot never disturbs those already
  // cleared. An entry 2 in GF(3) gets neg(2) = 1 times row i, and 2 + 1 = 0. The test for e = 0 is
  // essential: scaling by 0 gives planes (0, 0), and adding those in GF(3) turns every entry into
  // 0.
  for (int i = 1; i <= k; ++i) {
    const int e = F::entry(B.a[x], B.b[x], pivot_of(B, i));
    if (e != 0) addmul<F>(B, x, i, F::neg(e));
  }
  const int c = take_pivot<F>(B);
  if (c == 0) return k;  // the vector depends on the basis on the masked-in columns
  // Row x is 0 at all older pivots by now, so adding multiples of it leaves the pivot entry 1 of
  // row j intact.
  for (int j = 1; j <= k; ++j) {
    const int e = F::entry(B.a[j], B.b[j], c);
    if (e != 0) addmul<F>(B, j, x, F::neg(e));
  }
  // Raised last, because take_pivot finds the new row as B.k + 1.
  B.k = k + 1;
  return B.k;
}

uint64_t same_word(uint64_t a, uint64_t) { return a; }

// Starts at word 1, since word 0 holds a pivot column and must not be mixed in.
void xor_rows(uint64_t* x, const uint64_t* y, int w) {
  for (int j = 1; j <= w; ++j) x[j] ^= y[j];
}

}  // namespace

// ---- GF(2) ----

int wbasis_add_word_gf2(wmat& B, const uint64_t* a) {
  wmat_put_next_row_binary(B, a);
  const int k = B.k;
  const int x = k + 1;
  uint64_t* nx = B.a[x];
  // No scaling is needed in GF(2): a non-zero entry is already 1 and is its own negative.
  for (int i = 1; i <= k; ++i)
    if (wrow_test_bit(pivot_of(B, i), nx) != 0) xor_rows(nx, B.a[i], B.n);
  const int c = wmat_take_pivot_binary(B);
  if (c == 0) return k;
  for (int j = 1; j <= k; ++j)
    if (wrow_test_bit(c, B.a[j]) != 0) xor_rows(B.a[j], nx, B.n);
  B.k = k + 1;
  return B.k;
}

int wbasis_add_word_gf2_alias(wmat& B, const uint64_t* a) { return wbasis_add_word_gf2(B, a); }

void wmat_put_next_row_binary(wmat& B, const uint64_t* a) {
  uint64_t* nx = B.a[next_index(B)];
  for (int j = 1; j <= B.n; ++j) nx[j] = a[j];
}

int wmat_take_pivot_binary(wmat& B) {
  const int x = next_index(B);
  const int c = first_masked_column(B, B.a[x], B.a[x], same_word);
  // When no column is found, word 0 keeps its former content, so only a non-zero return makes it a
  // valid pivot.
  if (c != 0) B.a[x][0] = static_cast<uint64_t>(c);
  return c;
}

void wmat_xor_into_next(wmat& B, int i) { xor_rows(B.a[next_index(B)], B.a[i], B.n); }
void wmat_xor_from_next(wmat& B, int i) { xor_rows(B.a[i], B.a[next_index(B)], B.n); }

// ---- GF(3) and GF(4) ----

int wmat_add_vector_ternary(wmat& B, const uint64_t* a, const uint64_t* b) {
  return add_vector<gf3>(B, a, b);
}
int wmat_add_vector_quaternary(wmat& B, const uint64_t* a, const uint64_t* b) {
  return add_vector<gf4>(B, a, b);
}

// The encoding decides nothing in a plain copy: GF(4)'s copy serves both.
void wmat_put_next_row(wmat& B, const uint64_t* a, const uint64_t* b) { put_next<gf4>(B, a, b); }
void wmat_put_next_row_call(wmat& B, const uint64_t* a, const uint64_t* b) {
  wmat_put_next_row(B, a, b);
}

int wmat_take_pivot_ternary(wmat& B) { return take_pivot<gf3>(B); }
int wmat_take_pivot_quaternary(wmat& B) { return take_pivot<gf4>(B); }

// Needs a pivot already stored for row B.k + 1; after wmat_take_pivot_ternary the row is scaled,
// so the result is 1.
int wmat_pivot_inverse_ternary(const wmat& B) {
  const int x = B.k + 1;
  return gf3::inv(gf3::entry(B.a[x], B.b[x], pivot_of(B, x)));
}
int wmat_pivot_inverse_quaternary(const wmat& B) {
  const int x = B.k + 1;
  return gf4::inv(gf4::entry(B.a[x], B.b[x], pivot_of(B, x)));
}

void wmat_scale_next_ternary(wmat& B, int e) { scale_next<gf3>(B, e); }
void wmat_scale_next_quaternary(wmat& B, int e) { scale_next<gf4>(B, e); }

// Gives the factor with which wmat_addmul_into_next_ternary clears the new row at row i's pivot;
// on 0 that step must be skipped.
int wmat_neg_entry_next_at_pivot_ternary(const wmat& B, int i) {
  const int x = B.k + 1;
  return gf3::neg(gf3::entry(B.a[x], B.b[x], pivot_of(B, i)));
}
int wmat_neg_entry_next_at_pivot_quaternary(const wmat& B, int i) {
  const int x = B.k + 1;
  return gf4::neg(gf4::entry(B.a[x], B.b[x], pivot_of(B, i)));
}

// Gives the factor for wmat_addmul_from_next_ternary, again to be skipped on 0; the new row must
// have its pivot first.
int wmat_neg_entry_at_next_pivot_ternary(const wmat& B, int i) {
  return gf3::neg(gf3::entry(B.a[i], B.b[i], pivot_of(B, B.k + 1)));
}
int wmat_neg_entry_at_next_pivot_quaternary(const wmat& B, int i) {
  return gf4::neg(gf4::entry(B.a[i], B.b[i], pivot_of(B, B.k + 1)));
}

void wmat_addmul_into_next_ternary(wmat& B, int i, int e) { addmul<gf3>(B, next_index(B), i, e); }
void wmat_addmul_into_next_quaternary(wmat& B, int i, int e) { addmul<gf4>(B, next_index(B), i, e); }
void wmat_addmul_from_next_ternary(wmat& B, int i, int e) { addmul<gf3>(B, i, next_index(B), e); }
void wmat_addmul_from_next_quaternary(wmat& B, int i, int e) { addmul<gf4>(B, i, next_index(B), e); }

int stub_one() { return 1; }
int stub_one_b() { return 1; }
int stub_one_c() { return 1; }
void stub_empty() {}

}  // namespace kodra
