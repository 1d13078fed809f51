// The canonical augmentation test: whether a candidate of level L + 1 (a
// parent of level L and one new row) becomes a parent itself.
//
// The new point of a candidate is the unit column of its newest row. A
// candidate that passed the restrictions is accepted when (1) its new row is
// normalised (first non-zero entry of A 1), (2) the new point carries the main
// invariant value, (3) the new point lies in the orbit, under the group the
// canonical search finds, of the canonically last point with that value,
// and (4) its canonical form is not yet in the store, which holds the
// accepted children of the current parent only. (2) and (3) make the parent
// the canonical one of the child: the child shortened at its canonical point
// is equivalent to the parent. So two equivalent children come from the
// same parent and (4) keeps one of them.
//
// In class mode (parent level below 100) the search sees one column per
// projective point of the candidate's non-zero columns, with the number of
// columns of the point as an input invariant: equivalence of codes is
// equivalence of these weighted point sets.
#pragma once

#include <cstdint>
#include <cstdio>

#include "core/shared_state.h"
#include "prepare/code_incidence.h"

namespace kodra {

// Tests one candidate of `level` and writes its record to `file`; returns 0.
// kind 1 (from a split): built and tested only when the split is complete
// (t = the last row of the sibling record, v = last = q - 1); PUTN1 must equal
// the columns the split placed ("PUTN1!=nn" otherwise). kind 3: row `level`
// of gen_code is already written. `r` is not used.
int test_candidate(int last, int q, int v, int t, int r, std::FILE* file, int level, int PUTN1,
                   int kind);

// Whether the candidates of the run in gen_code (dimension up to K, at most
// N points over GF(q)) may fit the memory bound of their incidence
// matrices: the part of the estimate of the real-automorphism form that no
// selected word adds to (the structure of the most points a candidate can
// carry, the fewer of N and the (q^K - 1)/(q - 1) points of PG(K - 1, q))
// within kIncidenceMaxBytes. What the selected words add is bounded
// candidate by candidate (candidate_memory_fits_or_end): the most words a
// source may select is far above what candidates select in practice.
// Otherwise the console gets "\n A candidate [%d,%d] over GF(%d) with %d
// points needs %s%llu MiB for the structure of its incidence matrix (%llu x
// %llu) before any codeword, more than the %llu MiB allowed; the run is
// refused\n" (N, K, q, the points, "at least " before a sum that does not
// fit into 64 bits) and false.
bool candidates_fit_memory();

// The check of the candidate of `level` in gen_code whose words are
// selected, with the estimate `e` of its incidence matrix: nothing when it
// stays within kIncidenceMaxBytes. A candidate cannot be skipped (the
// counts and the classes of its level would be wrong), so otherwise the run
// ends incomplete: the console gets "\n Level %d: the candidate [%d,%d]
// over GF(%d) selects %lld codewords, and its incidence matrix of %llu x
// %llu would need %s%llu MiB, more than the %llu MiB allowed; the run ends
// incomplete\n" (the level, gen_code's n, k and q) and the program ends
// with status 1, before any trailer or line of constructed codes.
void candidate_memory_fits_or_end(int level, const incidence_estimate& e);

// Column classes of the candidate in gen_code (k rows, A = columns 1..N - K,
// the unit columns after it): one class per projective point of the non-zero
// columns of A, in order of first appearance; class_reps column c holds its
// first column, pointnum[c] its number of columns. Each unit column e_r joins
// the class of the point <e_r> (class_reps[r][0] counts it), or makes a class
// of its own after the others. record.newcol := the class of <e_k> (q >= 3:
// its last column 2(q - 1) c in the incidence matrix); record.n and
// invcolval := the class sizes (q >= 3: each repeated 2(q - 1) times), then
// sorted, branches, main value and cells.
void column_classes_of_generated(invt_record& record);

// Column j of gen_code is lambda times column c of class_reps for some
// non-zero lambda (over rows 1..k; q = 2: equal).
bool is_proportional_column(int j, int c);

// gen_matrix := class_reps (k rows, class_reps.n columns, over class_reps.q).
void copy_second_table_to_code();

// gen_matrix := the candidate without its zero columns (marked in row 0 of
// gen_code when k >= 2; they come first).
void copy_generated_without_zero_columns();

// Word sources on gen_matrix; both end with build_code_incidence and
// mat.k := mat.m. `size` is the number of codewords (not used). false, after
// the word source's message, when nothing was built (too many codewords to
// list, or an incidence matrix past its memory bound).
bool prepare_generated_by_generating_set(uint64_t size);
bool prepare_generated_by_infoset_words();
// The choice of test_candidate and the isoduality check: all codewords when
// q^k (saturating) is below `limit`, information sets otherwise.
// select_generated_words selects the words only (false when there are too
// many codewords to list); prepare_generated_words also builds the matrix
// (build_selected_incidence: false, with its message, when nothing was
// built).
bool select_generated_words(uint64_t limit);
bool prepare_generated_words(uint64_t limit);

// The canonically last column of mat whose value is mainval (invt_on = 1),
// else the canonically last column.
int canon_last_point_in_class();

// flag := 1 when `point` and the new point share an orbit (col_cellmap holds
// the orbit of each column); for q > 2 either of the columns invt.newcol
// and invt.newcol - q of the new point's unit. Otherwise flag is unchanged.
void accept_if_same_orbit(int& flag, int point);

// gen_matrix, gen_dual and the work records of the word sources released,
// so that the next use shapes them afresh.
void release_generation_matrices();

// ---- Operations no caller uses ----

// canon_cols[mat.n].
int canon_last_point();
// invt.addinp := 1; q <= 4: INPinvcolval := invcolval over invt.n; q > 4:
// invt_on := 1, invt.n := mat.n, col_colours := the cells colcell.
void set_point_class_inputs();
// INPinvcolval := invcolval over invt.n.
void copy_point_classes();
// colcell from the sorted values (1 for the smallest, +1 at each change);
// col_colours := 1 x class_reps.n (q = 2) or 1 x 2(q - 1) class_reps.n with
// each class's cell repeated 2(q - 1) times (q > 2).
void column_classes_cells();
// gen_matrix := class_reps (a = 3) or the candidate; every codeword saved as
// the words; build_code_incidence; mat.k := mat.m.
void prepare_generated_for_canon(int a);
// generatingset_fromall_inv(gen_matrix) only while word_packing is set, then
// build_code_incidence and mat.k := mat.m.
void prepare_generated_by_generating_set_if(uint64_t size);
// gen_dual := the dual of gen_matrix; all its codewords as the words;
// build_code_incidence; mat.k := mat.m.
void prepare_generated_dual_for_canon();

}  // namespace kodra
