// The matrices run (menu item 2) and the frame it shares with the codes run:
// the count of inequivalent objects, the elapsed time of one object, the
// coordinate correspondence of an equal object, the progress line and the
// end line.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "canon/canon.h"
#include "canon/print.h"
#include "core/checked_write.h"
#include "core/clock.h"
#include "core/file_checks.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "core/text_format.h"
#include "core/writers.h"
#include "equivalence/canon_int.h"
#include "equivalence/file_frame.h"
#include "equivalence/run_state.h"
#include "equivalence/store.h"

namespace kodra {

// NONEQU is defined with the store, whose restart clears it too.

namespace {

// Processor time of the last progress line; program start counts as one.
double progress_clock = 0.0;

void classify_matrix() {
  const int32_t ordinal = mat.number;
  const double start = cpu_seconds();
  init_globals();
  form_store_init(11, 30000);
  keep_labels = 1;
  real_aut_mode = 1;
  invt_on = 0;
  // A matrix stands for itself: its rows are never coordinates, whatever
  // orientation the last code of a codes run left behind.
  tr_flag = 0;
  marker_cols = 0;
  mat_canonize(0);
  invt_on = 0;
  form_field = 0;
  const int is_new = store_canonical_form(1);
  elapsed_time = cpu_seconds() - start;
  if (is_new == 1) {
    mat.number = NUMEQU;
    // Only the matrix print codes: the codes' own options describe data of
    // a processed code, which a matrix does not have.
    print_selected_matrix(mat);
    NONEQU += 1;
  } else {
    fill_equiv_labels();
    write_equiv_result(results_file, ordinal);
  }
  if (print_flags[40] == 1) print_equiv_progress(ordinal, NONEQU);
  // What was written survives an interrupted run, and a failed write stops
  // the run at the object it failed in.
  checked_flush(results_file, output_path);
}

}  // namespace

bool matrix_block_usable(const qmat& c, int ordinal) {
  // The store packs only the 1 bits of a row, so a matrix with any other
  // entry would be filed under the form of its 0/1 part.
  for (int32_t i = 1; i <= c.m; ++i)
    for (int32_t j = 1; j <= c.n; ++j)
      if (c.a[i][j] > 1) {
        std::printf(" Matrix %d has an entry other than 0 and 1 and is skipped\n", ordinal);
        return false;
      }
  if (c.n >= MAXH) {
    std::printf(" Matrix %d has more than %d columns and is skipped\n", ordinal, MAXH - 1);
    return false;
  }
  return true;
}

void process_matrix_equivalence(qmat& matrix) {
  if (&matrix == &mat) {
    classify_matrix();
    return;
  }
  std::swap(matrix, mat);
  classify_matrix();
  std::swap(matrix, mat);
}

void fill_equiv_labels() {
  const int32_t n = mat.n;
  const int32_t m = mat.m;
  const int32_t width = n + m;
  // Row 1 needs its own storage; shaping may reallocate, so row 0 (the
  // labels of the stored form, indices 1..width) is kept aside and restored.
  if (stored_labels.mem != 1 || stored_labels.mcap < 1 || stored_labels.ncap < width) {
    std::vector<int32_t> row0(static_cast<std::size_t>(width) + 1, 0);
    if (stored_labels.mem == 1 && !stored_labels.a.null()) {
      const int32_t kept = std::min(width, stored_labels.ncap);
      std::copy(stored_labels.a[0], stored_labels.a[0] + kept + 1, row0.begin());
    }
    imat_init(stored_labels, 1, width, 0);
    std::copy(row0.begin(), row0.end(), stored_labels.a[0]);
  }
  const int32_t* row0 = stored_labels.a[0];
  int32_t* row1 = stored_labels.a[1];
  if (tr_flag == 0) {
    for (int32_t j = 1; j <= n; ++j) row1[canon_cols.elements[j]] = row0[j];
  } else {
    for (int32_t i = 1; i <= m; ++i) row1[canon_rows.elements[i]] = row0[n + i];
  }
}

void print_equiv_progress(int number, int count) {
  const double now = cpu_seconds();
  if (now - progress_clock > 3.0) {
    std::printf("ALL %d   nonequ=%d\n", number, count);
    progress_clock = now;
  }
}

void restart_equiv_progress() { progress_clock = cpu_seconds(); }

void results_close() {
  std::printf("END; ALL NONEQU %d\n", NONEQU);
  if (results_file != nullptr) {
    std::fprintf(results_file, "END; ALL NONEQU %d\n", NONEQU);
    checked_close(results_file, output_path);
  }
}

void run_equivalence_frame(const std::string& path, qmat& record,
                           const std::function<void(qmat&, int32_t)>& each) {
  const double start = cpu_seconds();
  NONEQU = 0;
  // The menu has done this set-up already; a run started otherwise gets it
  // here (both calls do their work only once per program run).
  init_globals();
  form_store_init(11, 30000);
  // Neither the reset of the store nor the results file may empty the input.
  if (output_is_input(output_path, path) || store_clashes_with_input(path) ||
      store_clashes_with_output(output_path) || output_not_regular(output_path))
    return;
  form_store_reopen();
  reset_run_state();
  std::FILE* input = open_run_input(path);
  if (input == nullptr) return;
  if (!results_open_write()) {
    std::fclose(input);
    return;
  }
  block_reader blocks{input};
  // A block over a field without tables is named and skipped; the run goes on.
  blocks.other_q_ok = true;
  while (read_next_qmat(blocks, record)) {
    if (!block_field_known(blocks)) continue;
    record.number = blocks.blocks;
    each(record, blocks.blocks);
  }
  std::fclose(input);
  results_close();
  std::printf("==  Elapsed EQU time: %.2fs     \n", cpu_seconds() - start);
}

void run_matrices_equivalence(const std::string& path) {
  run_equivalence_frame(path, mat, [](qmat& matrix, int32_t ordinal) {
    if (matrix_block_usable(matrix, ordinal)) process_matrix_equivalence(matrix);
  });
}

}  // namespace kodra
