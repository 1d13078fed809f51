// Generating sets of low-weight codewords: codewords are saved weight by
// weight and each new batch goes to the basis of generatingset_fromlist.
#include "core/infset.h"
#include "core/shared_state.h"
#include "distance/mindist.h"
#include "distance/pair_invariant.h"
#include "linalg/generating_set.h"
#include "linalg/infsets.h"

namespace kodra {
namespace {

// Call this only after disjoint_infsets: b and n must belong to the new code, or stale depths and
// counts survive. Aspec is cleared once here and not per weight, so it builds up over the whole
// run.
void prepare_save_mode() {
  infset& st = infsettv;
  st.found = 0;
  st.countmode = 1;
  st.nwords = 0;
  st.nused = 0;
  for (int j = 1; j <= st.b; ++j) st.lcv[j] = 0;
  for (int w = 0; w <= st.n; ++w) st.Aspec[static_cast<std::size_t>(w)] = 0;
}

// An allocated list rejects weights beyond its own length n, so a short list also limits how far
// the words may come from.
bool weight_admitted(const qmat& list, int w) {
  if (list.mem == 0 || class_mode != 0) return true;
  return list.mem == 1 && w <= list.n && list.a[0][w] == 1;
}

// Both stores get the count, whichever one word_packing has selected.
void hand_on_stores() {
  dmatq.m = static_cast<int32_t>(infsettv.nwords);
  codeword_store.m = static_cast<int32_t>(infsettv.nwords);
}

}  // namespace

int generatingset_fromweights(qmat& byte_basis, wmat& packed_basis, const qmat& genmat, int,
                              const qmat& list) {
  infset& st = infsettv;
  st.stopw = 0;
  st.savewords = 1;
  st.exact = 1;
  st.wtarget = 0;
  st.minwt = genmat.n;
  disjoint_infsets(genmat);
  prepare_save_mode();
  const int k = mata(1).k;
  int rank = 0;
  // exact is 1, so each pass adds only words of weight wtarget and no word is saved twice. Rows
  // 1..nused are already in the basis; nused+1..nwords are the new batch.
  while (rank != k && st.wtarget < st.n) {
    const int w = ++st.wtarget;
    if (!weight_admitted(list, w)) continue;
    enumerate_to_weight();
    // A weight without words cannot change the rank, so the basis is left alone.
    if (st.nwords != st.nused) {
      rank = generatingset_fromlist(byte_basis, packed_basis, st.nused + 1);
      st.nused = st.nwords;
    }
  }
  hand_on_stores();
  return rank;
}

int generatingset_fromweight_inv(qmat& byte_basis, wmat& packed_basis, const qmat& genmat,
                                 int d0) {
  infset& st = infsettv;
  st.savewords = 1;
  st.stopw = 0;
  st.minwt = d0;
  disjoint_infsets(genmat);
  // One below d0, because the loop raises wtarget before it enumerates.
  st.wtarget = d0 - 1;
  prepare_save_mode();
  const int k = mata(1).k;
  int rank = 0;
  while (rank != k && st.wtarget < st.n) {
    st.exact = 1;
    st.wtarget += 1;
    enumerate_to_weight();
    codeword_store.m = static_cast<int32_t>(st.nwords);
    codeword_store.k = static_cast<int32_t>(st.nwords);
    if (st.nwords == st.nused) continue;
    if (word_packing != 0) {
      codeword_store.b[0][0] = 0;
      // Sorting must come before the basis call, which takes the batch in row order, and must stay
      // within nused+1..nwords so that finished batches keep their rows.
      if (pair_invariant_option != 0) sort_codewords_by_pairinv(st.nused, st.nwords);
    }
    rank = generatingset_fromlist(byte_basis, packed_basis, st.nused + 1);
    st.nused = st.nwords;
  }
  hand_on_stores();
  return rank;
}

}  // namespace kodra
