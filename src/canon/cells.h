// The partitions of the running search, kept once and refined in place: the
// search moves down by individualising a column and refining, and back up by
// undoing a trail with one entry per cell split, so no level stores a
// partition of its own and a node costs what its refinement touches.
//
// The elements of a side sit in an array by position (lab, with pos its
// inverse); a cell occupies the positions start .. start + size - 1 and the
// cells tile 1..N in cell order, so the index of a cell (its place in the
// order) is the number of cell starts up to its start. A cell has an id,
// stable while it exists: a split leaves the id on its first piece and gives
// the other pieces new ids. Inside a cell the elements stand in no particular
// order: only the sets of the cells enter the refinement, the node values and
// the leaves (the pieces of a split are ordered by count alone, and the
// candidates of a cell are taken in increasing order by whoever needs them).
//
// The refinement is the equitable refinement of refine.h, step for step and
// splitter for splitter, with the same cells in the same order and the same
// trace hash; a split counts only the incidences of the splitter cell (or,
// for a dense matrix and a large splitter, counts by word operations on the
// bit matrices of refine.h) and moves only the elements they reach, and its
// undo restores what it moved. Going back to a node over many splits takes a
// copy of the node's cells instead, made the first time.
#pragma once

#include <cstdint>
#include <vector>

#include "canon/canonmem.h"

namespace kodra {

struct live_side {
  int32_t N = 0;
  std::vector<int32_t> lab;          // by position: the element there
  std::vector<int32_t> pos;          // by element: its position
  std::vector<int32_t> cell_of;      // by element: id of its cell
  std::vector<int32_t> start, size;  // by cell id
  std::vector<int32_t> fenwick;      // over positions: 1 at every cell start (brought up to date when read)
  int32_t ncells = 0;
  int32_t nonsingle = 0;  // elements in cells of two or more
  int32_t free_id = 0;    // ids 1..free_id - 1 are in use
  int64_t version = 0;    // changes with every split and undo
};

extern live_side live_cols, live_rows;

// Id of the cell covering position p.
inline int32_t live_cell_at(const live_side& s, int32_t p) { return s.cell_of[s.lab[p]]; }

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

// Trail length, and undo of every split made after that length.
int64_t live_trail_mark();
void live_undo(int64_t mark);
// The position ranges of the column cells split since the trail had length
// mark: their start and size, in pairs, into out; false (out unfinished) when
// they are more than `most`.
bool live_col_ranges_since(int64_t mark, std::size_t most, std::vector<int32_t>& out);

// Splits column x off the front of its cell (x's cell: the singleton, the rest
// the next cell) and refines to an equitable pair, as refine_equitable in mode
// 1 with the new singleton as the only splitter; sets trace_hash.
void live_individualize_and_refine(int32_t x);

// After live_individualize_and_refine: the start positions of the column
// cells it made into live_new_col_starts, the row cells it made into
// live_new_row_cells (in the order made), each with the cell it was split
// from in live_new_row_parents.
void live_collect_new_cells();
extern std::vector<int32_t> live_new_col_starts, live_new_row_cells, live_new_row_parents;

// The elements of cell id in increasing order, into out[0 .. size - 1].
void live_cell_sorted(const live_side& s, int32_t id, int32_t* out);

// The elements of the side in cell order, each cell increasing, into
// p.elements, with the cells in p.start, p.size.
void live_to_opart(const live_side& s, opart& p);

}  // namespace kodra
