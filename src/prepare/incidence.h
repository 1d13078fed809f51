// Closing steps of every builder of the incidence matrix `mat`: the column
// invariants in `invt`, their sorted order and branches, the main value and
// the initial column cells in `col_colours`.
#pragma once

#include <cstdint>

#include "core/shared_state.h"

namespace kodra {

// The closing rule of a builder that has filled `mat` and added its class
// values into invt.invcolval[1..mat.n]: gives invt_on its final value (1 when
// the search starts from column cells, 0 when it starts from one cell).
// The last `marker_cols` columns are marker columns: the rule looks at the
// values of the others (all 0: they become 1), and marker columns always
// give cells.
void builder_closing_rule();

// Input invariants (when invt.addinp is 1; not on marker columns), then
// every marker column's kind k (its value as the builder left it, 1, 2, ...)
// := top + k, top the largest of 0 and the other columns' values; sort,
// branches, main value, cells; then invt_on := 1.
void finish_column_invariants();

// mainval := the first non-zero branch value; none ends the run with the
// assertion report.
void invt_choose_mainval(invt_record& record);
// The same choice; mainval stays -1 when there is none.
void set_invt_mainval(invt_record& record);

// colcell := number of the distinct value of each column (1, 2, ... in
// ascending order along sortcol); brnum := 1..nbranch; col_colours row 0 :=
// colcell (shaped to 1 row, n columns over record.q).
void invt_cells(invt_record& record);
void cells_from_sorted_invariants_call(invt_record& record);

// colcell := number of each column's value in order of first appearance
// along sortcol, copied into col_colours; with addinp 1, col_colours gets
// n + 1 columns and the largest cell + 1 at column n + 1 as an end mark.
void invt_number_classes(invt_record& record);

// 1 when some column of value v has colmark 1 (then every column of value v
// with colmark 0 gets value 0); 0 when no marked column has value v.
int invt_class_meets_marks(invt_record& record, int32_t v);

// For q <= 4: row 0 of codeword_store := the union of the supports of the
// stored words; colmark := 1 on the columns of every coordinate in it (for
// q = 3 and 4 on all 2(q-1) columns of the coordinate), 0 elsewhere.
void mark_codeword_support();

}  // namespace kodra
