#include "prepare/word_sources.h"

#include "core/infset.h"
#include "core/shared_state.h"
#include "distance/fromall.h"
#include "distance/mindist.h"
#include "prepare/code_incidence.h"

namespace kodra {

namespace {

// false, with the message of code_incidence_memory_fits, when the matrix
// would not fit its memory bound: nothing is built.
bool build_and_count_rows(const qmat& code) {
  if (!code_incidence_memory_fits(code)) return false;
  build_code_incidence();
  mat.k = mat.m;
  return true;
}

}  // namespace

int32_t prepare_by_generating_set(const qmat& code) {
  const bool listed = pair_invariant_option != 0 ? generatingset_fromall_inv(code)
                                                 : generatingset_fromall(code);
  if (!listed || !build_and_count_rows(code)) return -1;
  return mat.m;
}

int32_t prepare_by_generating_set_call(const qmat& code) { return prepare_by_generating_set(code); }

bool prepare_by_infoset_words(const qmat& code, qmat& byte_basis, wmat& packed_basis) {
  mindist(code);
  if (word_packing != 0) {
    generatingset_fromweight_inv(byte_basis, packed_basis, code, infsettv.minwt);
  } else {
    generatingset_fromweights(byte_basis, packed_basis, code, 0, weight_list);
    dmatq.q = code.q;
    dmatq.k = dmatq.m;
  }
  return build_and_count_rows(code);
}

}  // namespace kodra
