// The matrices run from file to file: every inequivalent 0/1 matrix of the
// input, with its group order, in the output.
#include <cstdio>

#include "canon/canon.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "equivalence/canon_int.h"
#include "equivalence/file_frame.h"
#include "equivalence/store.h"

namespace kodra {

void run_matrices_file_to_file(const std::string& input, const std::string& output) {
  file_run run;
  if (!file_run_begin(run, input, output, run_store::own)) return;
  keep_labels = 1;
  real_aut_mode = 1;
  word_packing = 1;
  pair_invariant_option = 1;
  while (file_run_next(run, mat)) {
    const int32_t ordinal = run.blocks.blocks;
    if (!block_field_known(run.blocks)) continue;
    if (!matrix_block_usable(mat, ordinal)) continue;
    mat.number = ordinal;
    invt_on = 0;
    // A matrix stands for itself: its rows are never coordinates.
    tr_flag = 0;
    mat_canonize(0);
    invt_on = 0;
    form_field = 0;
    if (store_canonical_form(run.own_files, 1) == 1) {
      run.ne += 1;
      write_qmat_ext(run.output, mat, mat.m, run.ne, aut_order_text());
    } else {
      fill_equiv_labels();
      write_equiv_result(run.output, ordinal);
    }
    file_run_flush(run);
  }
  std::printf("%d  ne=%d\n", run.blocks.blocks, run.ne);
  const double elapsed = file_run_end(run);
  std::printf("==  Elapsed time: %.2fs\n", elapsed);
}

}  // namespace kodra
