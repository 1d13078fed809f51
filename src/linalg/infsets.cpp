// Construction of the disjoint information sets and the one-set set-up for
// the enumeration of every codeword.
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/bits.h"
#include "core/infset.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "linalg/infsets.h"
#include "linalg/rank.h"

namespace kodra {
namespace {

constexpr const char* kUnit = "rank";

int words_per_row(int n) { return (n - 1) / 64 + 1; }

// bitpos covers n coordinates and 64 spare positions; refilled when new.
void shape_bitpos(int n) {
  imat_init(bitpos, 1, n + 64, 2);
  if (bitpos.marker == 3) bitpos_init();
}

// The saved-word store of the current mode shaped to `rows` rows.
void shape_word_store(int rows, int n, int q) {
  if (word_packing != 0)
    wmat_init(codeword_store, rows, words_per_row(n), q);
  else
    qmat_init(dmatq, rows, n, q);
}

void clear_sets(int n) {
  infsettv.b = 0;
  infsettv.stamp = 0;
  infsettv.nfull = 0;
  for (int c = 1; c <= n; ++c) infsettv.vecrank[static_cast<std::size_t>(c)] = 0;
}

// A code of rank 0 has no information set. The record and the arrays are
// still shaped for n columns (with room for one row), so that every reader
// finds b = 0 and empty matrices instead of the previous code's sets.
void no_infsets(const qmat& genmat) {
  const int n = genmat.n;
  infset_init(infsettv, 1, n, 3);
  infsettv.kdim = 0;
  for (int i = 0; i <= infsettv.setscap; ++i) infsettv.k[static_cast<std::size_t>(i)] = 0;
  clear_sets(n);
  mata_init(0, n, genmat.q, 3);
  if (word_packing != 0) mataw_init(0, words_per_row(n), genmat.q, 3);
}

// Shapes mataw for `count` elements; from the 338th shaping of the run on,
// the array is released first and so allocated anew.
void shape_mataw(int rows, int n, int q, int count) {
  static int shapings = 0;
  if (++shapings >= 338) mataw_free();
  mataw_init(rows, words_per_row(n), q, count);
}

// (q^k - 1) / (q - 1) in 64-bit arithmetic: the codewords up to scalar
// multiples of a code of dimension k. The stores are shaped with an int row
// count, so a count beyond that is refused.
int32_t projective_count(int q, int k) {
  if (k <= 0) return 0;
  uint64_t count = 0;  // 1 + q + ... + q^(k-1)
  uint64_t power = 1;
  for (int j = 0; j < k; ++j) {
    count += power;
    if (count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
      KODRA_FAIL(kUnit, "(q^k-1)/(q-1) > INT_MAX");
    power *= static_cast<uint64_t>(q);
  }
  return static_cast<int32_t>(count);
}

}  // namespace

void qmat_copy_as_full(qmat& dst, const qmat& src) {
  qmat_init(dst, src.m, src.n, src.q);
  dst.k = src.m;
  for (int i = 1; i <= src.m; ++i)
    std::memcpy(dst.a[i] + 1, src.a[i] + 1, static_cast<std::size_t>(src.n));
}

void disjoint_infsets(const qmat& genmat) {
  if (genmat.m != genmat.k) KODRA_FAIL(kUnit, "genmat.m!=genmat.k");
  const int n = genmat.n;
  const int q = genmat.q;
  if (word_packing != 0) shape_bitpos(n);
  if (infsettv.savewords != 0) shape_word_store(genmat.m, n, q);

  const int k = qmat_rank(rref_work, genmat);
  if (k == 0) {
    no_infsets(genmat);
    return;
  }
  infset_init(infsettv, k, n, 1);
  const int sets = infsettv.sets;  // n / k + 4
  mata_init(k, n, q, sets);
  if (word_packing != 0) shape_mataw(genmat.m, n, q, sets);
  clear_sets(n);

  // Set 1: the pivots of the reduced form (its dependent rows play no part).
  const int r = systematic_form_next(mata(1), rref_work);
  for (int i = 1; i <= sets - 1; ++i) mata(i).m = r;
  if (r > 0) {
    infsettv.stamp = r;
    infsettv.b = 1;
    infsettv.k[1] = r;
    infsettv.nfull = 1;
    // Further sets from the columns the earlier ones left, at most sets - 2.
    while (infsettv.b < sets - 2) {
      const int rb = systematic_form_next(mata(infsettv.b + 1), mata(1));
      if (rb == 0) break;
      ++infsettv.b;
      if (rb == infsettv.k[1]) ++infsettv.nfull;
      infsettv.k[static_cast<std::size_t>(infsettv.b)] = rb;
      infsettv.stamp += rb;
    }
  }
  while (improve_infsets_step() != 0) {
  }
  if (word_packing != 0)
    for (int i = 1; i <= infsettv.b; ++i) pack_infset_matrix(i);
}

void rank_and_first_infset(const qmat& G) {
  const int n = G.n;
  const int q = G.q;
  if (word_packing != 0) {
    shape_bitpos(n);
    wmat_init(codeword_store, 3, words_per_row(n), q);
  }
  if (infsettv.savewords != 0) shape_word_store(projective_count(q, G.k), n, q);
  infset_init(infsettv, G.m > 0 ? G.m : 1, n, 3);
  mata_init(G.m, n, q, 3);
  if (word_packing != 0) mataw_init(G.m, words_per_row(n), q, 3);
  clear_sets(n);

  const int r = systematic_form_next(mata(1), G);  // written as set 1 while b stays 0
  infsettv.lcv[1] = r;
  mata(1).m = mata(1).k;
  infsettv.k[1] = r;
  if (word_packing != 0) pack_infset_matrix(1);
}

void pack_infset_matrix(int i) {
  switch (mata(1).q) {
    case 2:
      wmat_load_binary(mataw(i), mata(i));
      break;
    case 3:
      wmat_pack_ternary(mataw(i), mata(i));
      break;
    case 4:
      for (int row = 1; row <= mata(i).m; ++row) wmat_pack_row_quaternary(mataw(i), mata(i), row);
      break;
    default:
      break;
  }
}

}  // namespace kodra
