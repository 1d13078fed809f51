// Group output and the print codes of the equivalence program.
//
// The dispatcher goes through the print codes 1..44 in increasing order and
// writes, for every code whose entry of `print_flags` is greater than 0, its
// block to `results_file`: the matrix, the code's data (dimension,
// information sets, minimum distance, spectrum, generating set), the group
// order with its factors, the generators in cycle form on columns and rows,
// the column and row orbits, and the elapsed time. Nothing here opens, closes
// or reads a file.
//
// Cycle form: a cycle is written starting with g(m), m its smallest point,
// followed by m and its successive preimages; so (x1,...,xL) means
// g(x(i+1)) = x(i). The 3-cycle 1 -> 2 -> 3 -> 1 comes out as (2,1,3).
#pragma once

#include <cstdio>
#include <vector>

#include "canon/canonmem.h"
#include "core/records.h"

namespace kodra {

// Every set print code, in code order, for the code or matrix `matrix`. The
// codes that need the data of a processed code (2, 4, 5, 11, 12, 13) write
// nothing while no code has been set up (information-set record or code
// array not allocated).
void print_selected(qmat& matrix);
// Only the matrix codes 1, 31, 32, 33, 34, 35 and 39 (the matrices run).
void print_selected_matrix(qmat& matrix);

// "\n", the header "? m n q number label   \n", then rows 1..m ("%d," per
// entry when q > 9, "%d" otherwise).
void print_matrix(std::FILE* f, const qmat& c);
// The systematic generator matrices of all information sets, labelled
// "matrix No i".
void print_infoset_matrices(std::FILE* f);
// " |AUT|= " with the exact group order and `tr_flag`, then the factors when
// there are two or more.
void print_aut_order(std::FILE* f);
// " k= " and the dimension of the current code.
void print_dimension(std::FILE* f);
// Sets `infsettv.minwt` from the spectrum and writes " d= " with it.
void print_min_distance(std::FILE* f);
// The saved generating set of codewords.
void print_generating_set(std::FILE* f);

// Column generators 1..count of `store` on points 1..n (a point moved to
// outside 1..n counts as fixed).
void print_column_generators(std::FILE* f, const perm_store& store, int count, int n);
// Row generators 1..count on rows 1..n; `scratch`.a holds the inverse maps.
void print_row_generators(std::FILE* f, const perm_store& store, ilist& scratch, int count, int n);
// "\n %d ORBITS by column\n" and every cell of more than one column, both
// without the cells of the last `hidden` columns (marker columns, which
// stand for nothing; no orbit mixes them with other columns).
void print_column_orbits(std::FILE* f, const opart& orbits, int hidden = 0);

// Row orbit labels of rows 1..m in row_orbit_labels from the row generators
// 1..count of `store`, with identical rows of `mat` joined; `marks`.a holds
// the label-in-use marks. Labels are constant on orbits.
void row_orbits(const perm_store& store, ilist& marks, int count, int m);
// `row_orbits` on `row_gens`, `num`, `ngens` and the rows of `mat`, then the
// labels.
void print_row_orbits(std::FILE* f);

// target[i][j] := source entry (canon_rows.elements[i], canon_cols.elements[j]),
// i = 1..source.m, j = 1..source.n; the caller shapes target to the source.
void canonical_matrix(qmat& target, const qmat& source);

// ---- Writers that no print option reaches ----

// "\n", then per generator " %d -> %d ;" (image, point) for points 1..n and
// "\n" after each generator.
void print_perms_arrows(std::FILE* f, const perm_store& store, int count, int n);
void print_perms_arrows_twin(std::FILE* f, const perm_store& store, int count, int n);
// "\n", "? m n q number  label  \n", rows 0..m with columns 0..n as "%d,".
void print_matrix_zero_based(std::FILE* f, const qmat& c);
// `row_orbits` on `row_gens`, `num`, `ngens` and the rows of `mat`.
void row_orbits_only();

// The action of one print code each, written to `results_file`.
void print_infosets_opt();            // code 4
void print_infoset_matrices_opt();    // code 5
void print_spectrum_opt();            // code 12
void print_column_generators_opt();   // code 32
void print_row_generators_opt();      // code 33
void print_column_orbits_opt();       // code 34
void print_row_orbits_opt();          // code 35
void print_elapsed_time();            // code 39

// Debug dump of the canonical coordinate order and the saved codewords in
// canonical row order (uses row 0 of `mat` as scratch).
void print_canonical_permutation_debug(std::FILE* f);

void empty_stub();

}  // namespace kodra
