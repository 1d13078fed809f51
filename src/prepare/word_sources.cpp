/*
 * Turns a code into its incidence matrix in two stages that communicate through shared globals:
 * one of two selectors fills the word store, then a common build step reads it, so selection must
 * come first.
 */
#include "prepare/word_sources.h"

#include "core/infset.h"
#include "core/shared_state.h"
#include "distance/fromall.h"
#include "distance/mindist.h"
#include "prepare/code_incidence.h"

namespace kodra {

bool select_by_generating_set(const qmat& code) {
  return pair_invariant_option != 0 ? generatingset_fromall_inv(code) : generatingset_fromall(code);
}

void select_by_infoset_words(const qmat& code, qmat& byte_basis, wmat& packed_basis) {
  // Must run first, since the packing branch below starts from infsettv.minwt.
  mindist(code);
  if (word_packing != 0) {
    generatingset_fromweight_inv(byte_basis, packed_basis, code, infsettv.minwt);
  } else {
    generatingset_fromweights(byte_basis, packed_basis, code, 0, weight_list);
    dmatq.q = code.q;
    dmatq.k = dmatq.m;
  }
}

bool build_selected_incidence(const qmat& code) {
  if (!code_incidence_memory_fits(code)) return false;
  build_code_incidence();
  mat.k = mat.m;
  return true;
}

int32_t prepare_by_generating_set(const qmat& code) {
  // Short-circuit order matters: a refused listing skips the build, and both failures give the
  // same -1, so callers cannot tell them apart.
  if (!select_by_generating_set(code) || !build_selected_incidence(code)) return -1;
  return mat.m;
}

int32_t prepare_by_generating_set_call(const qmat& code) { return prepare_by_generating_set(code); }

bool prepare_by_infoset_words(const qmat& code, qmat& byte_basis, wmat& packed_basis) {
  select_by_infoset_words(code, byte_basis, packed_basis);
  return build_selected_incidence(code);
}

}  // namespace kodra
