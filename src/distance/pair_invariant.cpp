// The pair invariant of a batch of saved codewords and the stable counting
// sort of the batch by it.
#include "distance/pair_invariant.h"

#include <bit>

#include "core/infset.h"
#include "core/shared_state.h"
#include "distance/dist_int.h"
#include "distance/enumerate.h"
#include "linalg/generating_set.h"

namespace kodra {

int class_start[102];
int class_ordinal[102];

namespace {

constexpr uint64_t kModulus = 101;

uint64_t* plane_a(int64_t r) { return codeword_store.a[static_cast<int>(r)]; }
uint64_t* plane_b(int64_t r) { return codeword_store.b[static_cast<int>(r)]; }

// The sum over all non-zero scalars is symmetric in i and j, so both rows receive the same s.
// Reducing at each addition keeps the word in 0..100, so the sort can index its tables with it.
void add_term(int64_t i, int64_t j, uint64_t s) {
  plane_a(i)[-1] = (plane_a(i)[-1] + s) % kModulus;
  plane_a(j)[-1] = (plane_a(j)[-1] + s) % kModulus;
}

}  // namespace

void pairinv_add_q2(int64_t i, int64_t j) {
  const int w = codeword_store.n;
  const uint64_t* x = plane_a(i);
  const uint64_t* y = plane_a(j);
  uint64_t s = 0;
  for (int t = 1; t <= w; ++t) s += static_cast<uint64_t>(std::popcount(x[t] ^ y[t]));
  add_term(i, j, s);
}

// Row 0 receives the sums, so neither i nor j may be 0. The second weight is taken from 2 c_i +
// c_j, which equals 2 (c_i + 2 c_j) and so has the weight of c_i + 2 c_j.
void pairinv_add_q3(int64_t i, int64_t j) {
  const int w = codeword_store.n;
  uint64_t* za = plane_a(0);
  uint64_t* zb = plane_b(0);
  gf3_add_words(plane_a(i), plane_b(i), plane_a(j), plane_b(j), za, zb, w);
  const int s1 = packed_weight(za, zb, w, 3);
  gf3_add_words(za, zb, plane_a(i), plane_b(i), za, zb, w);  // 2 c_i + c_j
  const int s2 = packed_weight(za, zb, w, 3);
  add_term(i, j, static_cast<uint64_t>(s1 + s2));
}

void pairinv_add_q4(int64_t i, int64_t j) {
  const int w = codeword_store.n;
  uint64_t* za = plane_a(0);
  uint64_t* zb = plane_b(0);
  const uint64_t *xa = plane_a(i), *xb = plane_b(i), *ya = plane_a(j), *yb = plane_b(j);
  for (int t = 1; t <= w; ++t) {
    za[t] = xa[t] ^ ya[t];
    zb[t] = xb[t] ^ yb[t];
  }
  const int s1 = packed_weight(za, zb, w, 4);
  gf4_add_omega_words(xa, xb, ya, yb, za, zb, w);
  const int s2 = packed_weight(za, zb, w, 4);
  // Adding c_j once more turns c_i + w c_j into c_i + w^2 c_j, because w + 1 = w^2; this covers
  // the last of the three non-zero scalars.
  for (int t = 1; t <= w; ++t) {
    za[t] ^= ya[t];
    zb[t] ^= yb[t];
  }
  const int s3 = packed_weight(za, zb, w, 4);
  add_term(i, j, static_cast<uint64_t>(s1 + s2 + s3));
}

void pairinv_add(int64_t i, int64_t j) {
  const int q = mata(1).q;
  if (q == 2) pairinv_add_q2(i, j);
  else if (q == 3) pairinv_add_q3(i, j);
  else if (q == 4) pairinv_add_q4(i, j);
}

void sort_codewords_by_pairinv(int64_t from, int64_t end) {
  if (end <= from) return;
  // add_term accumulates, so values left from an earlier batch must go first.
  for (int64_t r = from + 1; r <= end; ++r) plane_a(r)[-1] = 0;
  // 299 words mean 44551 pairs; in a larger batch all rows keep 0, form the single class 1 and
  // stay in place.
  if (end - from <= 299)
    for (int64_t i = from + 1; i <= end; ++i)
      for (int64_t j = i + 1; j <= end; ++j) pairinv_add(i, j);
  for (int v = 0; v < 102; ++v) {
    class_table[v] = 0;
    class_start[v] = 0;
    class_ordinal[v] = 0;
  }
  for (int64_t r = from + 1; r <= end; ++r) class_table[plane_a(r)[-1]] += 1;
  int sum = 0, ordinal = 0;
  for (int v = 0; v < 102; ++v) {
    class_start[v] = 0;
    if (class_table[v] != 0) {
      ordinal += 1;
      class_ordinal[v] = ordinal;
      // The start is the number of rows with smaller values: two rows of value 5 and three of
      // value 9 give starts 0 and 2, ordinals 1 and 2.
      class_start[v] = sum;
      sum += class_table[v];
    }
  }
  const int count = static_cast<int>(end - from);
  wmat order;
  wmat_alloc_ptrs(order, count, codeword_store.n, codeword_store.q);
  // The pointers are copied first, since the placement overwrites store entries not yet read.
  for (int t = 1; t <= count; ++t) {
    order.a[t] = plane_a(from + t);
    order.b[t] = plane_b(from + t);
  }
  for (int t = 1; t <= count; ++t) {
    uint64_t* ra = order.a[t];
    uint64_t* rb = order.b[t];
    const int v = static_cast<int32_t>(static_cast<uint32_t>(ra[-1]));
    rb[0] = static_cast<uint64_t>(class_ordinal[v]);
    // Incrementing first makes destinations one-based: with from = 10 and start 2, the first row
    // of the class goes to 13.
    class_start[v] += 1;
    const int dest = static_cast<int>(from) + class_start[v];
    codeword_store.a[dest] = ra;
    codeword_store.b[dest] = rb;
  }
  wmat_free_ptrs(order);
}

}  // namespace kodra
