#include "distance/fromall.h"

#include <algorithm>
#include <cstdio>

#include "core/infset.h"
#include "core/shared_state.h"
#include "distance/enumerate.h"
#include "distance/pair_invariant.h"
#include "distance/spectrum.h"
#include "linalg/generating_set.h"
#include "linalg/infsets.h"

namespace kodra {

bool generatingset_fromall(const qmat& code) {
  // The trim basis is as tall as the list: two arrays of every codeword.
  if (!all_codewords_fit(code, 2)) return false;
  if (!all_codewords_sorted_by_weight(code)) return false;
  if (infsettv.nwords == 0) return true;  // rank 0: nothing to choose
  if (word_packing) {
    wmat basis;
    generatingset_trim_w(basis, codeword_store);
    wmat_free_if(basis);
  } else {
    qmat basis;
    generatingset_trim(basis, dmatq);
    if (basis.mem != 0) qmat_free(basis);
  }
  return true;
}

bool generatingset_fromall_inv(const qmat& code) {
  if (!word_packing) {
    std::printf(" ERROR in func generatingset_fromall_inv");
    codeword_store.m = static_cast<int32_t>(std::min<int64_t>(infsettv.nwords, codeword_store.mcap));
    return false;
  }
  if (!all_codewords_sorted_by_weight(code)) return false;
  wmat& S = codeword_store;
  const int64_t M = infsettv.nwords;
  for (int64_t r = 1; r <= M; ++r) S.b[static_cast<int>(r)][-1] = 0;  // marks

  wmat basis;
  int64_t w = -1;
  int r = 0;
  const int K = infsettv.k[1];  // the rank of the generator
  infsettv.nused = 0;
  infsettv.nwords = 0;
  auto weight = [&](int64_t row) { return static_cast<int64_t>(S.a[static_cast<int>(row)][0]); };
  // Every codeword together spans the code, so the rank reaches K before the
  // list ends; the bound on nwords only guards a broken store.
  while (r != K && infsettv.nwords < M) {
    // The batch: every following word of the next weight that occurs.
    w = weight(infsettv.nwords + 1);
    while (infsettv.nwords < M && weight(infsettv.nwords + 1) == w) ++infsettv.nwords;
    if (pair_invariant_option) sort_codewords_by_pairinv(infsettv.nused, infsettv.nwords);
    r = generatingset_fromlist_w(basis, infsettv.nused + 1);
    infsettv.nused = infsettv.nwords;
  }
  wmat_free_if(basis);
  S.m = static_cast<int32_t>(infsettv.nwords);
  return true;
}

}  // namespace kodra
