// The geometry run (hidden item 33): codes classified by the multiset of
// their columns as points of PG(k-1, q).
#include <cstdio>
#include <string>

#include "canon/canon.h"
#include "core/infset.h"
#include "core/init.h"
#include "core/shared_state.h"
#include "core/writers.h"
#include "equivalence/canon_int.h"
#include "equivalence/file_frame.h"
#include "equivalence/store.h"
#include "linalg/rank.h"
#include "prepare/geometry.h"

namespace kodra {

namespace {

// The code of the block and the code reduced to its rank.
qmat geometry_code;
qmat geometry_reduced;

// The geometry structure of `reduced` (rank k) labelled and looked up: 1 new,
// 0 equal (stored_labels row 1 then filled), -1 refused (its message printed).
int classify_by_geometry(file_run& run, const qmat& reduced) {
  geometry_check = 1;
  // The structure has hyperplanes on the rows and points on the columns,
  // whatever orientation an earlier code left.
  tr_flag = 0;
  const int coarse = build_geometry_structure(reduced);
  if (coarse < 0) return -1;
  // Coarse columns are the distinct points, labelled by their point numbers;
  // the finer structure's column p is point p itself.
  point_labels = coarse == 1 ? 1 : 0;
  invt_on = 1;
  real_aut_mode = 0;
  keep_labels = 1;
  // What the store's linear-map test of an equal record needs.
  infsettv.geometry_k = reduced.k;
  infsettv.geometry_q = reduced.q;
  infsettv.geometry_count = pgn;
  return store_canonical_form(run.own_files, 1);
}

}  // namespace

void run_geometry_matrices(const std::string& input, const std::string& output) {
  file_run run;
  if (!file_run_begin(run, input, output, run_store::own)) return;
  word_packing = 1;
  pair_invariant_option = 1;
  real_aut_mode = 0;
  keep_labels = 1;
  WRONg = 0;
  alllpg = 0;
  while (file_run_next(run, geometry_code)) {
    const int32_t ordinal = run.blocks.blocks;
    if (!code_block_readable(run.blocks, geometry_code)) continue;
    const int32_t k = qmat_rank(geometry_reduced, geometry_code);
    geometry_reduced.m = k;
    geometry_reduced.k = k;
    const int found = classify_by_geometry(run, geometry_reduced);
    if (found < 0) continue;
    if (found == 1) {
      run.ne += 1;
      write_qmat_ext(run.output, geometry_reduced, k, run.ne, aut_order_text());
    } else {
      fill_equiv_labels();
      write_equiv_result(run.output, ordinal);
    }
    file_run_flush(run);
  }
  // Later runs label coordinates, not points, and check no linear maps.
  point_labels = 0;
  geometry_check = 0;
  std::printf("%d  ne=%d\n", run.blocks.blocks, run.ne);
  const double elapsed = file_run_end(run);
  std::printf("==  Elapsed time: %.2fs  WRONg %d alllpg %d numpr %d  allaut %d\n", elapsed, WRONg,
              alllpg, 0, allaut);
}

}  // namespace kodra
