// The word sources of the generation on gen_matrix, and the preparations of
// the canonical search that no caller uses.
#include <algorithm>
#include <vector>

#include "canon/canon.h"
#include "core/infset.h"
#include "core/records.h"
#include "core/shared_state.h"
#include "distance/fromall.h"
#include "distance/spectrum.h"
#include "equivalence/file_frame.h"
#include "generation/augment.h"
#include "generation/gen_state.h"
#include "linalg/rank.h"
#include "prepare/code_incidence.h"
#include "prepare/word_sources.h"

namespace kodra {
namespace {

// Work records of the generating-set bases of the information-set source.
qmat basis_bytes;
wmat basis_words;

// Callers settle the word selection first; the incidence is built after it, and mat.k can be
// copied only once mat.m is final.
void finish_incidence() {
  build_code_incidence();
  mat.k = mat.m;
}

// Every word spectrum_save left in the store (nwords rows) becomes a
// selected word.
void select_every_saved_word(const qmat& code) {
  const int words = static_cast<int>(infsettv.nwords);
  if (word_packing) {
    codeword_store.m = words;
    // Rows count from 1, and the selection mark sits at index -1, in front of the row's own data.
    for (int r = 1; r <= words; ++r) codeword_store.b[r][-1] = 1;
  } else {
    dmatq.m = words;
    dmatq.q = code.q;
    dmatq.k = dmatq.m;
  }
}

}  // namespace

bool prepare_generated_by_generating_set(uint64_t /*size*/) {
  // Only a negative result is a failure; zero still counts as prepared.
  return prepare_by_generating_set(gen_matrix) >= 0;
}

bool prepare_generated_by_infoset_words() {
  return prepare_by_infoset_words(gen_matrix, basis_bytes, basis_words);
}

bool select_generated_words(uint64_t limit) {
  // The code has q^k words: with q = 2 and limit 2000, k = 10 gives 1024 and takes the generating
  // set, k = 11 gives 2048 and takes the information sets. Saturation keeps a huge power from
  // wrapping round to below the limit. Only the first route can return false.
  if (saturating_power(gen_code.q, gen_code.k) < limit) return select_by_generating_set(gen_matrix);
  select_by_infoset_words(gen_matrix, basis_bytes, basis_words);
  return true;
}

void release_generation_matrices() {
  gen_matrix = qmat{};
  gen_dual = qmat{};
  basis_bytes = qmat{};
  basis_words = wmat{};
}

int canon_last_point() { return canon_cols.elements[static_cast<std::size_t>(mat.n)]; }

void copy_point_classes() {
  for (int i = 1; i <= invt.n; ++i) invt.INPinvcolval[i] = invt.invcolval[i];
}

void set_point_class_inputs() {
  // Stays set from candidate to candidate; start_generation clears it when the run ends.
  invt.addinp = 1;
  if (gen_code.q <= 4) {
    copy_point_classes();
    return;
  }
  invt_on = 1;
  // copy_point_classes loops to invt.n as it finds it, while this branch sets the length itself
  // from mat.n.
  invt.n = mat.n;
  imat_init(col_colours, 1, mat.n, gen_code.q);
  for (int j = 1; j <= mat.n; ++j) col_colours.a[0][j] = invt.colcell[j];
}

void column_classes_cells() {
  const int count = class_reps.n;
  const int q = class_reps.q;
  // Cell of each class: the rank of its size among the distinct sizes.
  std::vector<int32_t> sizes(invt.pointnum + 1, invt.pointnum + 1 + count);
  std::vector<int32_t> distinct = sizes;
  // Both unique and lower_bound rely on this order. Sizes 3, 1, 3, 2 reduce to 1, 2, 3 and give
  // the cells 3, 1, 3, 2.
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  for (int c = 1; c <= count; ++c)
    invt.colcell[c] = static_cast<int32_t>(
        std::lower_bound(distinct.begin(), distinct.end(), sizes[static_cast<std::size_t>(c - 1)]) -
        distinct.begin() + 1);
  // Each class fills unit consecutive entries with its cell: one for q = 2, four for q = 3, six
  // for q = 4.
  const int unit = q > 2 ? 2 * (q - 1) : 1;
  imat_init(col_colours, 1, count * unit, q);
  int i = 0;
  for (int c = 1; c <= count; ++c)
    for (int s = 0; s < unit; ++s) col_colours.a[0][++i] = invt.colcell[c];
}

void prepare_generated_for_canon(int a) {
  if (a == 3) {
    copy_second_table_to_code();
  } else {
    qmat_init(gen_matrix, gen_code.k, gen_code.n, gen_code.q);
    for (int r = 1; r <= gen_code.k; ++r)
      for (int c = 1; c <= gen_code.n; ++c) gen_matrix.a[r][c] = static_cast<uint8_t>(gen_code[r][c]);
    gen_matrix.k = gen_code.k;
  }
  // Saving comes first because the selection takes its row count from infsettv.nwords.
  spectrum_save(gen_matrix);
  select_every_saved_word(gen_matrix);
  finish_incidence();
}

void prepare_generated_by_generating_set_if(uint64_t /*size*/) {
  // Without word packing nothing is selected here, and only the incidence is rebuilt.
  if (word_packing) generatingset_fromall_inv(gen_matrix);
  finish_incidence();
}

void prepare_generated_dual_for_canon() {
  // The dual is derived from gen_matrix, which must therefore already hold the current candidate.
  qmat_dual(gen_dual, gen_matrix);
  spectrum_save(gen_dual);
  select_every_saved_word(gen_dual);
  finish_incidence();
}

}  // namespace kodra
