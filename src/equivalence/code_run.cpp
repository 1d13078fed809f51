// The codes run (menu item 1): every code of the input file turned into its
// incidence matrix, labelled canonically and looked up in the store.
#include <cstdio>
#include <string>

#include "canon/canon.h"
#include "canon/print.h"
#include "core/checked_write.h"
#include "core/clock.h"
#include "core/code_check.h"
#include "core/field.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "equivalence/canon_int.h"
#include "equivalence/store.h"
#include "prepare/canon_int.h"

namespace kodra {

namespace {

// Work bases of the information-set word source, kept between codes.
qmat source_byte_basis;
wmat source_packed_basis;

// q to the power k as a double, by repeated multiplication (1 for k <= 0).
double power_as_double(int q, int k) {
  double x = 1.0;
  for (int i = 0; i < k; ++i) x *= q;
  return x;
}

// A copy of the code for the print dispatcher, which may relabel what it is
// given.
void copy_code(qmat& target, const qmat& code) {
  qmat_init(target, code.m, code.n, code.q);
  for (int32_t i = 1; i <= code.m; ++i)
    for (int32_t j = 1; j <= code.n; ++j) target.a[i][j] = code.a[i][j];
  target.k = code.k;
  target.number = code.number;
  target.label = code.label;
}

// Builds `mat` for the code by the source the run's rule chooses; false when
// the code cannot be listed or its incidence matrix would not fit (a message
// names it).
bool prepare_code(const qmat& code) {
  const int q = code.q;
  const double x = power_as_double(q, code.k);
  if (1000.0 * q > x) return prepare_by_generating_set(code) >= 0;
  if (code.n / code.m <= 5) return prepare_by_infoset_words(code, source_byte_basis, source_packed_basis);
  return prepare_by_generating_set(code) >= 0;
}

}  // namespace

int process_code_equivalence(qmat& code) {
  const double start = cpu_seconds();
  init_globals();
  form_store_init(11, 30000);
  set_field(code.q);
  keep_labels = 1;
  real_aut_mode = real_automorphism != 0 ? 1 : 0;
  const uint8_t packed = code.q > 4 ? 0 : 1;
  invt_on = packed;
  word_packing = packed;
  pair_invariant_option = packed;
  if (!prepare_code(code)) return -1;
  mat_canonize(invt_on);
  invt_on = 0;
  form_field = code.q;
  const int is_new = store_canonical_form(1);
  elapsed_time = cpu_seconds() - start;
  print_equiv_progress(code.number, NONEQU);
  if (is_new == 1) {
    code.number = NUMEQU;
    qmat copy;
    copy_code(copy, code);
    print_selected(copy);
    NONEQU += 1;
  } else {
    fill_equiv_labels();
    if (print_flags[40] == 1) write_equiv_result(results_file, code.number);
  }
  // What was written survives an interrupted run, and a failed write stops
  // the run at the code it failed in.
  checked_flush(results_file, output_path);
  return is_new;
}

void run_codes_equivalence(const std::string& path) {
  run_equivalence_frame(path, input_code, [](qmat& code, int32_t ordinal) {
    if (!code_block_usable(code, ordinal)) return;
    if (!code_incidence_fits(code, real_automorphism != 0 ? 1 : 0)) return;
    process_code_equivalence(code);
  });
}

}  // namespace kodra
