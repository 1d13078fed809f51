// The partitions of the running search, kept once and refined in place: the
// search moves down by individualising a column and refining, and back up by
// undoing a trail of the writes made since the level was entered, so no
// level stores a partition of its own and a node costs what its refinement
// touches.
//
// A cell has an id (stable while it exists), a start position and a size; the
// cells of a side tile the positions 1..N in cell order, so the index of a
// cell (its place in the order) is the number of cell starts up to its start.
// Each cell lists its elements in increasing order. Only the sets of the
// cells enter the node values and the leaves (as in the refinement, where the
// elements of a cell keep their relative order and a row cell is therefore
// always increasing).
//
// The refinement is the equitable refinement of refine.h, step for step and
// splitter for splitter, with the same cells in the same order and the same
// trace hash; a split counts only the incidences of the splitter cell and
// visits only the cells they reach.
#pragma once

#include <cstdint>
#include <vector>

#include "canon/canonmem.h"

namespace kodra {

struct live_side {
  int32_t N = 0;
  std::vector<int32_t> cell_of;      // by element: id of its cell
  std::vector<int32_t> next, prev;   // by element: neighbours in its cell's list (0: none)
  std::vector<int32_t> start, size, head;  // by cell id
  std::vector<int32_t> cell_at;      // by position: id of the cell starting there (0: none)
  std::vector<int32_t> fenwick;      // over positions: 1 at every cell start
  std::vector<int64_t> saved;        // by element: serial of the level that saved its cell's list
  std::vector<int32_t> pending, pending_list;  // cell-start changes not yet in `fenwick`
  int32_t fresh_from = 0x7fffffff;   // ids from here on were made by the level being refined
  int32_t ncells = 0;
  int32_t nonsingle = 0;  // elements in cells of two or more
  int32_t free_id = 0;    // ids 1..free_id - 1 are in use
};

extern live_side live_cols, live_rows;

// Loads the live sides from the partitions C (columns) and R (rows), which
// must cover all elements of `mat` (empty cells are dropped: they remain only
// when no refinement ran), and empties the trail. The refinement counts on the
// incidence lists of `mat` (incidence_lists_build(true), refine.h).
void live_load(const opart& C, const opart& R);

// Refines the live pair just loaded from C (the initial column cells, empty
// ones included, and one row cell) as refine_equitable in mode 0; sets
// trace_hash.
void live_refine_root(const opart& C);

// Index of the cell holding element e (1 for the first cell).
int32_t live_cell_index(live_side& s, int32_t e);

// The first column cell of greatest size (its id).
int32_t live_target_cell();

// Trail length, and undo of every write made after that length.
int64_t live_trail_mark();
void live_undo(int64_t mark);

// Splits column x off the front of its cell (x's cell: the singleton, the rest
// the next cell) and refines to an equitable pair, as refine_equitable in mode
// 1 with the new singleton as the only splitter; sets trace_hash. The start
// positions of the column cells it made are left in live_new_col_starts, the
// row cells it made in live_new_row_cells (in the order made), each with the
// cell it was split from in live_new_row_parents.
void live_individualize_and_refine(int32_t x);
extern std::vector<int32_t> live_new_col_starts, live_new_row_cells, live_new_row_parents;

// The elements of the side in cell order, each cell increasing, into
// p.elements, with the cells in p.start, p.size.
void live_to_opart(const live_side& s, opart& p);

}  // namespace kodra
