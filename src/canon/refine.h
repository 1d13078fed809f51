// Equitable refinement of a column partition and a row partition of the 0/1
// matrix `mat`, with the trace hash the search compares nodes by, the initial
// partitions, copies and cell maps.
//
// A row cell is split by the number of incidences (entries equal to 1) its
// rows have in one column cell, a column cell by the number its columns have
// in one row cell; pieces come in increasing order of that count and keep the
// relative order of their elements (stable). Everything is deterministic and
// works in the work memory of canonmem.h: nothing is allocated here.
#pragma once

#include <cstdint>
#include <vector>

#include "canon/canonmem.h"
#include "core/records.h"

namespace kodra {

extern uint64_t trace_hash;  // reset by every refine_equitable

// One piece of a split: (h + mult * start * size) mod `mod`, the product
// wrapping in 32-bit signed arithmetic, the sum and the remainder taken in
// unsigned 64-bit arithmetic. Written without signed overflow: the exact
// product (below 2^63) is truncated to 32 bits and sign-extended.
inline uint64_t trace_hash_step(uint64_t h, int64_t mult, int32_t start, int32_t size, uint64_t mod) {
  const int64_t exact = mult * static_cast<int64_t>(start) * static_cast<int64_t>(size);
  const int32_t wrapped = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(exact)));
  return (h + static_cast<uint64_t>(static_cast<int64_t>(wrapped))) % mod;
}

// Incidence lists of `mat`: the rows with a 1 in column c are
// incidence_col_rows[incidence_col_start[c] .. incidence_col_start[c+1]-1],
// the columns with a 1 in row r likewise in incidence_row_*, each increasing.
// incidence_lists_valid is 1 only while they describe `mat` (during a
// search); the refinement then counts sparse cells from them. The build
// returns false (lists not valid) when memory is short, or for a dense matrix
// unless `any_density`.
extern std::vector<int32_t> incidence_col_start, incidence_col_rows, incidence_row_start,
    incidence_row_cols;
extern int32_t incidence_col_max, incidence_row_max;  // the longest list of a column, of a row
extern int32_t incidence_lists_valid;
bool incidence_lists_build(bool any_density = false);
extern int32_t all_cells;    // 1: the next step takes every resulting cell as splitter

// Bit matrices of `mat` for dense matrices: row r's columns as bits (bit c of
// word c / 64 of incidence_row_bits[r * incidence_row_words ..]), column c's
// rows likewise in incidence_col_bits[c * incidence_col_words ..]. There a
// cell's counts against a large splitter cost a few word operations per
// element instead of a walk over the splitter's incidences.
// incidence_bits_valid is 1 only while they describe `mat` (during a search).
// The build returns false (not valid) for a matrix with fewer than one entry
// in 64 equal to 1, one of fewer than 4096 entries (where the lists cost as
// little) or too large, or when memory is short.
extern std::vector<uint64_t> incidence_row_bits, incidence_col_bits;
extern int32_t incidence_row_words, incidence_col_words;
extern int32_t incidence_bits_valid;
bool incidence_bits_build();

// True when every cell holds at most one element (equal to ncells == nelem
// whenever no cell is empty; a partition of no elements is discrete).
bool part_is_discrete(const opart& p);

// C := one cell of columns 1..n, R := one cell of rows 1..m (of `matrix`).
void parts_init_unit(opart& C, opart& R, const qmat& matrix);

// C := cells by colour: cell k holds the columns of colour k in increasing
// order, ncells = the largest colour; colours[c] for c = 1..C.nelem must lie in
// 1..C.nelem (others end the run with the assertion report).
void partition_from_values(opart& C, const std::vector<int32_t>& colours);

void colpart_copy(opart& destination, const opart& source);
void rowpart_copy(opart& destination, const opart& source);

// col_cellmap[c] / row_cellmap[r] := index of the cell that holds the element.
void colpart_cell_map(const opart& C);
void rowpart_cell_map(const opart& R);

// Refines C and R of `mat` in place to an equitable pair and sets trace_hash.
// Mode 0: from scratch; mode 1: after an individualisation, from the splitters
// left in col_splitters.
void refine_equitable(opart& C, opart& R, int mode);

// One row step: R refined by every cell of C named in col_splitters; the next
// splitters go to row_splitters.
void rowpart_refine(opart& R, const opart& C);
// One column step: C refined by every cell of R named in row_splitters.
void colpart_refine(opart& C, const opart& R);

// Every cell of W split by cell s of the other partition (pieces take the
// place of their cell).
void rowpart_split_by_colcell(opart& W, const opart& C, int32_t s);
void colpart_split_by_rowcell(opart& W, const opart& R, int32_t s);

// The pieces of cell i of W against cell s of the other partition: returns
// their number; piece_start/piece_size[1..count] (start relative to the cell,
// first piece 1) and, when there are two or more, piece_elems[1..size of
// cell i] (elements piece after piece). Adds every piece to trace_hash.
int32_t rowcell_split_by_colcell(const opart& W, const opart& C, int32_t s, int32_t i);
int32_t colcell_split_by_rowcell(const opart& W, const opart& R, int32_t s, int32_t i);

}  // namespace kodra
