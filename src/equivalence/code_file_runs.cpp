// The code runs from file to file (hidden items 333 and 111) and the run of
// canonical incidence matrices (hidden item 34).
#include <cstdint>
#include <cstdio>
#include <string>

#include "canon/canon.h"
#include "canon/print.h"
#include "core/report.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "distance/mindist.h"
#include "equivalence/canon_int.h"
#include "equivalence/file_frame.h"
#include "equivalence/store.h"
#include "linalg/divisible.h"
#include "prepare/canon_int.h"

namespace kodra {

namespace {

constexpr const char* kUnit = "canon_int";

// Which codes take the listing of every codeword: `factor` * q > q^k, and
// with `ratio_rule` also the long codes, n / k > 5.
struct word_rule {
  int factor;
  bool ratio_rule;
};
constexpr word_rule rule_333{3000, false};
constexpr word_rule rule_111{3000, true};
constexpr word_rule rule_34{1000, false};

// The code of the block (items 333 and 34; item 111 reads into input_code),
// the canonical matrix of item 34, and the work bases of the information-set
// word source.
qmat file_code;
qmat canonical_form;
qmat source_byte_basis;
wmat source_packed_basis;

// The word modes follow the field: bit-sliced words and the pair invariant
// for q <= 4 only.
void set_word_modes(int q) {
  const uint8_t packed = q > 4 ? 0 : 1;
  invt_on = packed;
  word_packing = packed;
  pair_invariant_option = packed;
}

// Builds `mat` for the code by `rule`; false, with a message, when the code
// is refused or cannot be listed.
bool prepare_file_code(qmat& code, int ordinal, word_rule rule) {
  code.number = ordinal;
  if (!code_incidence_fits(code, real_aut_mode != 0 ? 1 : 0)) return false;
  set_word_modes(code.q);
  const uint64_t x = saturating_power(code.q, code.k);
  const bool all_words = static_cast<uint64_t>(rule.factor) * static_cast<uint64_t>(code.q) > x ||
                         (rule.ratio_rule && code.n / code.k > 5);
  if (all_words) return prepare_by_generating_set(code) >= 0;
  return prepare_by_infoset_words(code, source_byte_basis, source_packed_basis);
}

// For a divisible code over GF(2), GF(3) or GF(4), the weights its words can
// have: multiples of 4 (doubly even), 2 (binary, quaternary) or 3 (ternary),
// from 2 to n; every weight 1..n for any other code. Over larger fields the
// divisibility test answers 1 for every code, and no list may be emptied.
void restrict_weight_list(const qmat& code) {
  const int32_t n = code.n;
  qmat_init(weight_list, 1, n, 2);
  for (int32_t w = 0; w <= n; ++w) weight_list.a[0][w] = w >= 1 ? 1 : 0;
  if (code.q > 4 || is_divisible_code(code) != 1) return;
  const int32_t divisor = code.q == 3 ? 3 : (code.q == 2 && doubly_even == 1 ? 4 : 2);
  for (int32_t w = 1; w <= n; ++w) weight_list.a[0][w] = (w >= 2 && w % divisor == 0) ? 1 : 0;
}

}  // namespace

void run_codes_file_to_file(const std::string& input, const std::string& output) {
  file_run run;
  if (!file_run_begin(run, input, output, run_store::own)) return;
  word_packing = 1;
  pair_invariant_option = 1;
  // real_aut_mode is what the previous run left.
  while (file_run_next(run, file_code)) {
    const int32_t ordinal = run.blocks.blocks;
    if (!code_block_readable(run.blocks, file_code)) continue;
    keep_labels = 1;
    if (!prepare_file_code(file_code, ordinal, rule_333)) continue;
    mat_canonize(invt_on);
    invt_on = 0;
    form_field = file_code.q;
    if (store_canonical_form(run.own_files, 1) != 1) continue;
    run.ne += 1;
    write_qmat_ext(run.output, file_code, file_code.m, run.ne, aut_order_text());
    file_run_flush(run);
  }
  std::printf("%d  ne=%d\n", run.blocks.blocks, run.ne);
  const double elapsed = file_run_end(run);
  std::printf("==  Elapsed time: %.2fs     \n", elapsed);
}

void run_codes_file_to_file_checked(const std::string& input, const std::string& output, int mode) {
  file_run run;
  if (!file_run_begin(run, input, output, run_store::program)) return;
  word_packing = 1;
  pair_invariant_option = 1;
  keep_labels = 1;
  real_aut_mode = 1;
  while (file_run_next(run, input_code)) {
    const int32_t ordinal = run.blocks.blocks;
    if (!code_block_readable(run.blocks, input_code)) continue;
    if (!prepare_file_code(input_code, ordinal, rule_111)) continue;
    mat_canonize(invt_on);
    invt_on = 0;
    form_field = input_code.q;
    if (store_canonical_form(1) == 1) {
      run.ne += 1;
      write_qmat_ext(run.output, input_code, input_code.m, run.ne, aut_order_text());
      // Every new form is one record of the store, numbered as written.
      if (NUMEQU != run.ne) KODRA_FAIL(kUnit, "numne!=NUMEQU");
      if (mode == 1) print_column_generators(run.output, col_gens, ngens, mat.n - marker_cols);
    } else {
      fill_equiv_labels();
      write_equiv_result(run.output, ordinal);
    }
    file_run_flush(run);
  }
  std::printf("%d  ne=%d\n", run.blocks.blocks, run.ne);
  std::printf("%d  ne=%d\n", run.blocks.blocks, run.ne);
  const double elapsed = file_run_end(run);
  std::printf("==  Elapsed time: %.2fs     \n", elapsed);
  std::printf("okb\n");
  std::printf("okend\n");
}

void run_canonical_forms(const std::string& input, const std::string& output) {
  file_run run;
  if (!file_run_begin(run, input, output, run_store::none)) return;
  keep_labels = 1;
  real_aut_mode = 1;
  word_packing = 1;
  pair_invariant_option = 1;
  while (file_run_next(run, file_code)) {
    const int32_t ordinal = run.blocks.blocks;
    if (!code_block_readable(run.blocks, file_code)) continue;
    restrict_weight_list(file_code);
    if (!prepare_file_code(file_code, ordinal, rule_34)) continue;
    invt_on = 0;
    mat_canonize(0);
    qmat_init(canonical_form, mat.m, mat.n, mat.q);
    canonical_matrix(canonical_form, mat);
    run.ne += 1;
    write_qmat_ext(run.output, canonical_form, canonical_form.m, run.ne, aut_order_text());
    file_run_flush(run);
  }
  // Later runs choose their words from every weight again.
  if (weight_list.mem == 1) qmat_free(weight_list);
  const double elapsed = file_run_end(run);
  std::printf("==  Elapsed time: %.2fs\n", elapsed);
}

}  // namespace kodra
