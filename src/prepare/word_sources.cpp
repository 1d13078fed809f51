/*
 * Each source first fills the word store and then has the incidence matrix built, in that order,
 * because the build takes no argument and works from shared state.
 */
#include "prepare/word_sources.h"

#include "core/infset.h"
#include "core/shared_state.h"
#include "distance/fromall.h"
#include "distance/mindist.h"
#include "prepare/code_incidence.h"

namespace kodra {

namespace {

void build_and_count_rows() {
  build_code_incidence();
  mat.k = mat.m;
}

}  // namespace

int32_t prepare_by_generating_set(const qmat& code) {
  const bool listed = pair_invariant_option != 0 ? generatingset_fromall_inv(code)
                                                 : generatingset_fromall(code);
  // Leaves before the build, so mat.m is not this code's row count then.
  if (!listed) return -1;
  build_and_count_rows();
  return mat.m;
}

int32_t prepare_by_generating_set_call(const qmat& code) { return prepare_by_generating_set(code); }

void prepare_by_infoset_words(const qmat& code, qmat& byte_basis, wmat& packed_basis) {
  // Has to run first: infsettv.minwt is the starting weight of the packed branch below.
  mindist(code);
  if (word_packing != 0) {
    generatingset_fromweight_inv(byte_basis, packed_basis, code, infsettv.minwt);
  } else {
    generatingset_fromweights(byte_basis, packed_basis, code, 0, weight_list);
    dmatq.q = code.q;
    dmatq.k = dmatq.m;
  }
  build_and_count_rows();
}

}  // namespace kodra
